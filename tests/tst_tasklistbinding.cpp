// The task list as a view of the task queue: its rows follow every change
// the queue announces, the selection stays the list's own, and a text
// written straight into a row reaches the queue.
#include "core/tasks/TaskQueue.h"
#include "gui/widgets/TaskListBinding.h"
#include "gui/widgets/TaskRows.h"

#include <QTreeWidget>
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

QStringList rowTexts(const QTreeWidget& list, int row)
{
    QStringList texts;
    for (int column = 0; column <= TaskSubItemCount; ++column)
        texts << list.topLevelItem(row)->text(column);
    return texts;
}

QStringList taskTexts(const ltvItemData& rec)
{
    QStringList texts;
    for (int index = -1; index < TaskSubItemCount; ++index)
        texts << TaskField(rec, index);
    return texts;
}

// A list laid out as the main window's, showing a queue.
struct ShownQueue {
    TaskQueue queue;
    QTreeWidget list;

    explicit ShownQueue(const QStringList& paths = {})
    {
        list.setColumnCount(TaskSubItemCount + 1);
        list.setSelectionMode(QAbstractItemView::ExtendedSelection);
        for (const QString& path : paths)
            queue.append(task(path));
        new TaskListBinding(queue, &list);
    }

    // Compares the list with the queue row by row, all eleven texts.
    bool shows() const
    {
        if (list.topLevelItemCount() != queue.count())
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
    void selectionStaysWithTheRow();
};

void TestTaskListBinding::followsTheQueue()
{
    // Tasks queued before the list was bound are shown too.
    ShownQueue shown({"a", "b"});
    QVERIFY(shown.shows());
    TaskQueue& queue = shown.queue;

    queue.append(task("c"));
    QVERIFY(shown.shows());
    queue.setStatus(1, "Complete");
    QVERIFY(shown.shows());
    QCOMPARE(shown.list.topLevelItem(1)->text(3), QStringLiteral("Complete"));
    queue.update(0, -2, task("z"));
    QVERIFY(shown.shows());
    queue.swap(0, 2);
    QVERIFY(shown.shows());
    QCOMPARE(shown.list.topLevelItem(0)->text(0), QStringLiteral("c"));
    queue.removeRows({0, 2});
    QVERIFY(shown.shows());
    QCOMPARE(shown.list.topLevelItem(0)->text(0), QStringLiteral("b"));
    queue.clear();
    QVERIFY(shown.shows());
    queue.append(task("d"));
    QVERIFY(shown.shows());
}

void TestTaskListBinding::selectionStaysWithTheRow()
{
    ShownQueue shown({"a", "b", "c"});
    QTreeWidget& list = shown.list;
    list.topLevelItem(0)->setSelected(true);

    // A swap rewrites the texts of the rows in place; selecting is left to
    // whoever moves tasks.
    shown.queue.swap(0, 1);
    QVERIFY(list.topLevelItem(0)->isSelected());
    QVERIFY(!list.topLevelItem(1)->isSelected());

    // Removing another task keeps the selected one selected.
    list.clearSelection();
    list.topLevelItem(2)->setSelected(true);
    shown.queue.removeAt(0);
    QCOMPARE(list.selectedItems().size(), 1);
    QCOMPARE(list.selectedItems().first()->text(0), QStringLiteral("c"));
}

QTEST_MAIN(TestTaskListBinding)
#include "tst_tasklistbinding.moc"
