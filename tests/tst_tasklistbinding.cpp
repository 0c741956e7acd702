// The task list as a view of the task queue: its four columns and every
// field of a task under its role follow each change the queue announces,
// and a selected task stays selected wherever it moves.
#include "TaskListRows.h"
#include "core/tasks/TaskQueue.h"
#include "gui/widgets/TaskListBinding.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTreeView>
#include <QtTest>

namespace {

ltvItemData task(const QString& path)
{
    ltvItemData rec;
    SetTaskField(rec, -1, path);
    for (int index = 0; index < TaskSubItemCount; ++index)
        SetTaskField(rec, index, QStringLiteral("%1 #%2").arg(path).arg(index));
    return rec;
}

// The row's four cells, then every field of its task as the list's model
// gives it under the field's role.
QStringList rowTexts(const QTreeView& list, int row)
{
    QStringList texts;
    for (int column = 0; column < TaskQueue::ColumnCount; ++column)
        texts << CellText(&list, row, column);
    const QModelIndex first = list.model()->index(row, 0);
    for (int index = -1; index < TaskSubItemCount; ++index)
        texts << first.data(TaskQueue::FieldRoleOf(index)).toString();
    return texts;
}

QStringList taskTexts(const ltvItemData& rec)
{
    QStringList texts{rec.FileName, rec.Duration, rec.VideoSize, rec.Status};
    for (int index = -1; index < TaskSubItemCount; ++index)
        texts << TaskField(rec, index);
    return texts;
}

// A list laid out as the main window's, showing a queue.
struct ShownQueue {
    TaskQueue queue;
    QTreeView list;

    explicit ShownQueue(const QStringList& paths = {})
    {
        list.setSelectionMode(QAbstractItemView::ExtendedSelection);
        list.setSelectionBehavior(QAbstractItemView::SelectRows);
        for (const QString& path : paths)
            queue.append(task(path));
        new TaskListBinding(queue, &list);
    }

    // Compares the list with the queue row by row.
    bool shows() const
    {
        if (ListRows(&list) != queue.count())
            return false;
        for (int row = 0; row < queue.count(); ++row) {
            if (rowTexts(list, row) != taskTexts(queue.at(row)))
                return false;
        }
        return true;
    }
};

} // namespace

class TestTaskListBinding : public QObject
{
    Q_OBJECT

private slots:
    void followsTheQueue();
    void selectionFollowsTheTask();
    void failedStatusStandsOut();
    void planColumn();
    void estimateText_data();
    void estimateText();
    void estimateColumnAndTotal();
};

void TestTaskListBinding::followsTheQueue()
{
    // Tasks queued before the list was bound are shown too.
    ShownQueue shown({"a", "b"});
    QVERIFY(shown.shows());
    TaskQueue& queue = shown.queue;
    QCOMPARE(shown.list.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Length"));

    queue.append(task("c"));
    QVERIFY(shown.shows());
    queue.setStatus(1, TaskStatus::Complete);
    QVERIFY(shown.shows());
    QCOMPARE(CellText(&shown.list, 1, 3), QStringLiteral("Complete"));
    queue.replace(0, task("z"));
    QVERIFY(shown.shows());
    queue.setOutputName(0, QStringLiteral("named"), QStringLiteral(".mkv"));
    queue.setClip(0, 1.5, 4);
    QVERIFY(shown.shows());
    queue.swap(0, 2);
    QVERIFY(shown.shows());
    QCOMPARE(CellText(&shown.list, 0, 0), QStringLiteral("c"));
    queue.removeRows({0, 2});
    QVERIFY(shown.shows());
    QCOMPARE(CellText(&shown.list, 0, 0), QStringLiteral("b"));
    queue.clear();
    QVERIFY(shown.shows());
    queue.append(task("d"));
    QVERIFY(shown.shows());
}

void TestTaskListBinding::selectionFollowsTheTask()
{
    ShownQueue shown({"a", "b", "c"});
    QTreeView& list = shown.list;
    SelectRow(&list, 0, true);

    shown.queue.swap(0, 1);
    QVERIFY(!RowSelected(&list, 0));
    QVERIFY(RowSelected(&list, 1));

    // Removing another task keeps the selected one selected.
    list.clearSelection();
    SelectRow(&list, 2, true);
    shown.queue.removeAt(0);
    const QModelIndexList selected = list.selectionModel()->selectedRows();
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.first().data().toString(), QStringLiteral("c"));
}

void TestTaskListBinding::failedStatusStandsOut()
{
    ShownQueue shown({"a", "b"});
    shown.queue.appendLog(1, "Opening the input\nNo such codec\n");
    shown.queue.setStatus(1, TaskStatus::Failed);
    shown.queue.setStatus(0, TaskStatus::Complete);
    const QModelIndex failed = shown.list.model()->index(1, TaskQueue::StatusColumn);
    QCOMPARE(CellForeground(&shown.list, 1, TaskQueue::StatusColumn), FailedStatusColour);
    QCOMPARE(failed.data(Qt::ToolTipRole).toString(), QStringLiteral("No such codec"));
    QVERIFY(!shown.list.model()->index(0, TaskQueue::StatusColumn).data(Qt::ToolTipRole).isValid());
    QVERIFY(!shown.list.model()->index(1, 0).data(Qt::ForegroundRole).isValid());
}

// The plan of each task, hidden until asked for, in its own column and in
// the tip of its status; it stays with its task wherever that moves.
void TestTaskListBinding::planColumn()
{
    ShownQueue shown({"a", "b"});
    auto* binding = qobject_cast<TaskListBinding*>(shown.list.model());
    QAbstractItemModelTester tester(binding, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(binding->columnCount(), TaskListBinding::EstimateColumn + 1);
    QVERIFY(shown.list.isColumnHidden(TaskListBinding::PlanColumn));
    QCOMPARE(binding->headerData(TaskListBinding::PlanColumn, Qt::Horizontal).toString(), QStringLiteral("Plan"));

    QSignalSpy changed(binding, &QAbstractItemModel::dataChanged);
    const QString copy = QStringLiteral("Copy: H.264 1280x720 and AAC already fit the profile");
    binding->setPlan(QStringLiteral("b"), copy);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().at(0).toModelIndex().row(), 1);
    const auto plan = [binding](int row) { return binding->index(row, TaskListBinding::PlanColumn).data().toString(); };
    const auto tip = [binding](int row) {
        return binding->index(row, TaskQueue::StatusColumn).data(Qt::ToolTipRole).toString();
    };
    QCOMPARE(plan(1), copy);
    QCOMPARE(tip(1), copy);
    QCOMPARE(plan(0), QString());
    QVERIFY(!binding->index(0, TaskQueue::StatusColumn).data(Qt::ToolTipRole).isValid());

    shown.queue.swap(0, 1);
    QCOMPARE(plan(0), copy);
    QCOMPARE(plan(1), QString());
    QVERIFY(shown.shows());
    // A failure's reason comes before the plan.
    shown.queue.appendLog(0, "Opening the input\nNo such codec\n");
    shown.queue.setStatus(0, TaskStatus::Failed);
    QCOMPARE(tip(0), QStringLiteral("No such codec"));
    QCOMPARE(plan(0), copy);
    binding->setPlan(QStringLiteral("b"), QString());
    QCOMPARE(plan(0), QString());
    shown.queue.removeAt(0);
    QCOMPARE(binding->rowCount(), 1);
}

void TestTaskListBinding::estimateText_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("both") << qint64(12345678) << 45.4 << "12.3 MB, about 45 s";
    QTest::newRow("size alone") << qint64(500000000) << -1.0 << "500.0 MB";
    QTest::newRow("time alone") << qint64(-1) << 125.0 << "about 2 min 5 s";
    QTest::newRow("hours") << qint64(0) << 7300.0 << "0.0 MB, about 2 h 1 min";
}

void TestTaskListBinding::estimateText()
{
    QFETCH(qint64, bytes);
    QFETCH(double, seconds);
    QFETCH(QString, text);
    QCOMPARE(TaskListBinding::EstimateText({bytes, seconds}), text);
}

// Each task's estimate in a column of its own, hidden until asked for, and
// the total of those known in its header's tip, which follows the rows.
void TestTaskListBinding::estimateColumnAndTotal()
{
    ShownQueue shown({"a", "b", "c"});
    auto* binding = qobject_cast<TaskListBinding*>(shown.list.model());
    QAbstractItemModelTester tester(binding, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QVERIFY(shown.list.isColumnHidden(TaskListBinding::EstimateColumn));
    QCOMPARE(binding->headerData(TaskListBinding::EstimateColumn, Qt::Horizontal).toString(),
             QStringLiteral("Estimate"));
    const auto total = [binding] {
        return binding->headerData(TaskListBinding::EstimateColumn, Qt::Horizontal, Qt::ToolTipRole).toString();
    };
    QCOMPARE(total(), QString());

    QSignalSpy totals(binding, &TaskListBinding::estimatesChanged);
    binding->setEstimate(QStringLiteral("b"), TaskEstimate{2000000, 30});
    binding->setEstimate(QStringLiteral("c"), TaskEstimate{1000000, -1});
    // Estimates arriving together (every task's at Start) are shown once.
    QTRY_COMPARE(totals.size(), 1);
    QCoreApplication::processEvents();
    QCOMPARE(totals.size(), 1);
    QCOMPARE(binding->index(1, TaskListBinding::EstimateColumn).data().toString(),
             QStringLiteral("2.0 MB, about 30 s"));
    QVERIFY(!binding->index(0, TaskListBinding::EstimateColumn).data().isValid());
    QCOMPARE(total(), QStringLiteral("Estimated output: 3.0 MB, about 30 s to convert (2 of 3 files)"));

    shown.queue.swap(0, 1);
    QCOMPARE(binding->index(0, TaskListBinding::EstimateColumn).data().toString(),
             QStringLiteral("2.0 MB, about 30 s"));
    shown.queue.removeAt(0);
    QCOMPARE(totals.size(), 2);
    QCOMPARE(total(), QStringLiteral("Estimated output: 1.0 MB (1 of 2 files)"));
    binding->setEstimate(QStringLiteral("c"), std::nullopt);
    QCOMPARE(total(), QString());
    QTRY_COMPARE(totals.size(), 3);

    // Before Start all at once: a sampled estimate says it comes at Start
    // until the batch's own replaces it, and only known ones add up.
    binding->setEstimatesBeforeStart({{QStringLiteral("a"), TaskEstimate{4000000, -1}}}, {QStringLiteral("c")});
    QCOMPARE(totals.size(), 4);
    QCOMPARE(binding->index(1, TaskListBinding::EstimateColumn).data().toString(), TaskListBinding::AtStartText);
    QCOMPARE(total(), QStringLiteral("Estimated output: 4.0 MB (1 of 2 files)"));
    binding->setEstimate(QStringLiteral("c"), TaskEstimate{1000000, 12});
    QCOMPARE(binding->index(1, TaskListBinding::EstimateColumn).data().toString(),
             QStringLiteral("1.0 MB, about 12 s"));

    binding->showEstimates(true);
    QVERIFY(!shown.list.isColumnHidden(TaskListBinding::EstimateColumn));
}

QTEST_MAIN(TestTaskListBinding)
#include "tst_tasklistbinding.moc"
