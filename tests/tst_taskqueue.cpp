// The task queue on its own: what it holds and what it announces after each
// operation, its path index through removals, swaps, renames and clears, and
// operations on rows that do not exist.
#include "core/tasks/RemovalUndo.h"
#include "core/tasks/TaskQueue.h"

#include <QAbstractItemModelTester>
#include <QtTest>

#include <functional>

using QueueOperation = std::function<void(TaskQueue&)>;
// Registering the operation type with Qt's meta-type system lets a QTest data column carry one
// std::function per row, which each data-driven test runs on a fresh queue.
Q_DECLARE_METATYPE(QueueOperation)

namespace {

// fill uses only the first three paths. The fourth starts outside the queue, so an append, replace
// or contains check on it can be told apart from the initial content.
const QStringList kPaths = {"/v/a.avi", "/v/b.avi", "/v/c.avi", "/v/d.avi"};

// The texts of a record that differs from the queue's tasks in every field:
// the caption, then sub-items 0 to 9.
const QStringList kSourceTexts = {kPaths[3],    "00:02:00", " 640x480", "Stop",     "out",     ".mp4",
                                  "00:00:00.0", "00:02:00", "00:01:00", "00:00:30", "00:01:30"};

// Builds a task through SetTaskField: selector -1 sets the path (the caption), sub-item 0 the
// duration, sub-item 2 the status and sub-item 8 the clip start. The update tests expect exactly
// these texts in an untouched row.
ltvItemData task(const QString& path, const QString& status = QStringLiteral("OK"))
{
    ltvItemData rec;
    SetTaskField(rec, -1, path);
    SetTaskField(rec, 0, QStringLiteral("00:01:00.00"));
    SetTaskField(rec, 2, status);
    SetTaskField(rec, 8, QStringLiteral("00:00:00.0"));
    return rec;
}

// Every announcement, in order, as "signal row".
class Announcements
{
public:
    // The connections use m_context as their context object, so they are dropped when the
    // Announcements object is destroyed and the lambdas never run on a dead this. The lambdas take
    // only the leading signal arguments, which Qt allows.
    explicit Announcements(TaskQueue& queue)
    {
        QObject::connect(&queue, &TaskQueue::rowsInserted, &m_context, [this](const QModelIndex&, int first) {
            m_heard << QStringLiteral("inserted %1").arg(first);
        });
        // Only the top-left row is recorded, so one dataChanged covering several columns of a row
        // reads as a single "changed" entry.
        QObject::connect(&queue, &TaskQueue::dataChanged, &m_context, [this](const QModelIndex& topLeft) {
            m_heard << QStringLiteral("changed %1").arg(topLeft.row());
        });
        // Qt's destination is the row before which the moved row lands. Moving row 0 behind rows 1
        // and 2 therefore reads "moved 0 to 3".
        QObject::connect(&queue, &TaskQueue::rowsMoved, &m_context,
                         [this](const QModelIndex&, int start, int, const QModelIndex&, int destination) {
                             m_heard << QStringLiteral("moved %1 to %2").arg(start).arg(destination);
                         });
        QObject::connect(&queue, &TaskQueue::rowsRemoved, &m_context,
                         [this](const QModelIndex&, int first) { m_heard << QStringLiteral("removed %1").arg(first); });
        QObject::connect(&queue, &TaskQueue::modelReset, &m_context, [this] { m_heard << QStringLiteral("cleared"); });
    }
    const QStringList& heard() const { return m_heard; }

private:
    QObject m_context;
    QStringList m_heard;
};

// "path status" for each task, in order.
QStringList contentOf(const TaskQueue& queue)
{
    QStringList rows;
    // QFileInfo::fileName drops the folder, so "/v/a.avi" with status OK reads "a.avi OK".
    for (const ltvItemData& rec : queue.tasks())
        rows << QFileInfo(rec.FileName).fileName() + u' ' + rec.Status;
    return rows;
}

// The queue a, b, c, all "OK".
void fill(TaskQueue& queue)
{
    for (int i = 0; i < 3; ++i)
        queue.append(task(kPaths[i]));
}

} // namespace

class TestTaskQueue : public QObject
{
    Q_OBJECT

private slots:
    void operations_data();
    void operations();
    void update_data();
    void update();
    void modelKeepsItsRules();
    void appendComputesSeconds();
    void missingRowReadsEmpty();
    void runningProgressMovesWithItsTask();
};

void TestTaskQueue::operations_data()
{
    QTest::addColumn<QueueOperation>("operation");
    QTest::addColumn<QStringList>("content");
    QTest::addColumn<QStringList>("announced");

    // The queue as fill leaves it; rows that must change nothing expect this content.
    const QStringList abc = {"a.avi OK", "b.avi OK", "c.avi OK"};
    QTest::addRow("append") << QueueOperation([](TaskQueue& q) { q.append(task(kPaths[3], "Stop")); })
                            << QStringList{"a.avi OK", "b.avi OK", "c.avi OK", "d.avi Stop"}
                            << QStringList{"inserted 3"};
    QTest::addRow("set status") << QueueOperation([](TaskQueue& q) { q.setStatus(1, TaskStatus::Complete); })
                                << QStringList{"a.avi OK", "b.avi Complete", "c.avi OK"} << QStringList{"changed 1"};
    // setStatus announces "changed 0". swap(2, 0) then makes two moves: a goes behind c, giving b,
    // c, a, and c goes to the front, giving c, b, a. The Converting status stays with a, so the
    // whole record moves, not just its text.
    QTest::addRow("swap moves whole tasks") << QueueOperation([](TaskQueue& q) {
        q.setStatus(0, TaskStatus::Converting);
        q.swap(2, 0);
    }) << QStringList{"c.avi OK", "b.avi OK", "a.avi Converting"}
                                            << QStringList{"changed 0", "moved 0 to 3", "moved 1 to 0"};
    // Swapping a row with itself is expected to announce nothing.
    QTest::addRow("swap with itself") << QueueOperation([](TaskQueue& q) { q.swap(1, 1); }) << abc << QStringList{};
    QTest::addRow("remove") << QueueOperation([](TaskQueue& q) { q.removeAt(1); })
                            << QStringList{"a.avi OK", "c.avi OK"} << QStringList{"removed 1"};
    // Duplicates (2 twice) and rows outside 0 to 2 (7, -1) are dropped. The rest go from the
    // highest row down, so removing row 2 first keeps row 0's number valid.
    QTest::addRow("remove several, last first") << QueueOperation([](TaskQueue& q) {
        q.removeRows({0, 2, 2, 7, -1});
    }) << QStringList{"b.avi OK"} << QStringList{"removed 2", "removed 0"};
    QTest::addRow("remove none") << QueueOperation([](TaskQueue& q) { q.removeRows({}); }) << abc << QStringList{};
    // a.avi is now held twice, and one copy is removed. The path-index check in operations() then
    // requires contains to stay true for the copy left at the end.
    QTest::addRow("one of two tasks of a path removed") << QueueOperation([](TaskQueue& q) {
        q.append(task(kPaths[0], "Stop"));
        q.removeAt(0);
    }) << QStringList{"b.avi OK", "c.avi OK", "a.avi Stop"}
                                                        << QStringList{"inserted 3", "removed 0"};
    QTest::addRow("clear") << QueueOperation([](TaskQueue& q) { q.clear(); }) << QStringList{}
                           << QStringList{"cleared"};
    // The second clear meets an empty queue and adds no announcement; only one "cleared" is
    // expected.
    QTest::addRow("clear an empty queue") << QueueOperation([](TaskQueue& q) {
        q.clear();
        q.clear();
    }) << QStringList{} << QStringList{"cleared"};
    QTest::addRow("append after clear") << QueueOperation([](TaskQueue& q) {
        q.clear();
        q.append(task(kPaths[1]));
    }) << QStringList{"b.avi OK"} << QStringList{"cleared", "inserted 0"};
    // The Failed status set before the removal comes back, so undo restores the removed record
    // itself. Rows 2 and 0 are removed highest first and reinserted lowest first, so each lands at
    // its old row; 7 is ignored.
    QTest::addRow("undo puts removed tasks back at their rows")
        << QueueOperation([](TaskQueue& q) {
               RemovalUndo undo(q);
               q.setStatus(2, TaskStatus::Failed);
               undo.removeRows({2, 0, 7});
               undo.undo();
           })
        << QStringList{"a.avi OK", "b.avi OK", "c.avi Failed"}
        << QStringList{"changed 2", "removed 2", "removed 0", "inserted 0", "inserted 2"};
    // removeAll resets the model. d is then appended at row 0, and undo reinserts a, b and c at
    // rows 0, 1 and 2, ahead of d.
    QTest::addRow("undo a clear, behind a task added since")
        << QueueOperation([](TaskQueue& q) {
               RemovalUndo undo(q);
               undo.removeAll();
               q.append(task(kPaths[3], "Stop"));
               undo.undo();
           })
        << QStringList{"a.avi OK", "b.avi OK", "c.avi OK", "d.avi Stop"}
        << QStringList{"cleared", "inserted 0", "inserted 0", "inserted 1", "inserted 2"};
    // b.avi is listed again before the undo. The undo skips it rather than hold the path twice, so
    // the only announcement after the removal is the append.
    QTest::addRow("undo passes over a path listed again") << QueueOperation([](TaskQueue& q) {
        RemovalUndo undo(q);
        undo.removeRows({1});
        q.append(task(kPaths[1], "Stop"));
        undo.undo();
    }) << QStringList{"a.avi OK", "c.avi OK", "b.avi Stop"}
                                                          << QStringList{"removed 1", "inserted 2"};
    // The first removal takes a; the second takes row 1 of b, c, which is c. The empty removal
    // does not replace what undo remembers, so undo brings c back, and the second undo finds
    // nothing left to undo.
    QTest::addRow("undo once only, the last removal") << QueueOperation([](TaskQueue& q) {
        RemovalUndo undo(q);
        undo.removeRows({0});
        undo.removeRows({1});
        undo.removeRows({});
        undo.undo();
        undo.undo();
    }) << QStringList{"b.avi OK", "c.avi OK"} << QStringList{"removed 0", "removed 1", "inserted 1"};
    // Each call names a row outside 0 to 2. Every one is expected to be ignored without an
    // announcement or a change.
    QTest::addRow("rows that do not exist") << QueueOperation([](TaskQueue& q) {
        q.setStatus(3, TaskStatus::Stop);
        q.setStatus(-1, TaskStatus::Stop);
        q.replace(3, task(kPaths[3]));
        q.setOutputName(-1, "x", ".y");
        q.setClip(3, 1, 2);
        q.swap(0, 3);
        q.swap(-1, 0);
        q.removeAt(3);
        q.removeAt(-1);
    }) << abc << QStringList{};
}

void TestTaskQueue::operations()
{
    QFETCH(QueueOperation, operation);
    QFETCH(QStringList, content);
    QFETCH(QStringList, announced);

    TaskQueue queue;
    fill(queue);
    // Listening starts after fill, so the three initial appends are not among the announcements
    // compared.
    const Announcements announcements(queue);
    operation(queue);

    QCOMPARE(contentOf(queue), content);
    QCOMPARE(announcements.heard(), announced);
    QCOMPARE(queue.count(), content.size());
    QCOMPARE(queue.isEmpty(), content.isEmpty());
    // at(row) must give the same record as the tasks() list.
    for (int row = 0; row < queue.count(); ++row)
        QCOMPARE(queue.at(row).FileName, queue.tasks().at(row).FileName);
    // The path index agrees with the tasks whatever the operations did.
    for (const QString& path : kPaths) {
        // All four paths are checked, including d.avi, which only some operations add.
        const bool held = std::any_of(queue.tasks().cbegin(), queue.tasks().cend(),
                                      [&path](const ltvItemData& rec) { return rec.FileName == path; });
        QCOMPARE(queue.contains(path), held);
    }
}

void TestTaskQueue::update_data()
{
    QTest::addColumn<QueueOperation>("operation");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<double>("clipStartSec");

    // Row 1 holds b.avi; the source record names d.avi, with other texts throughout.
    const QStringList before = {kPaths[1], "00:01:00.00", "", "OK", "", "", "", "", "", "00:00:00.0", ""};
    // Each expected row is the untouched row 1 with only the places the operation writes changed.
    // Index 0 is the caption; index k + 1 is sub-item k.
    QStringList status = before;
    status[3] = "Stop";
    QStringList named = before;
    named[4] = "out";
    named[5] = ".mkv";
    QStringList clipped = before;
    clipped[8] = "00:00:20";
    clipped[9] = "00:00:30";
    clipped[10] = "00:00:50";
    // All eleven texts of kSourceTexts go into a fresh record, with index -1 as the caption. The
    // expected 30 seconds is that record's clip start text, 00:00:30.
    QTest::addRow("whole record") << QueueOperation([](TaskQueue& q) {
        ltvItemData from;
        for (int index = -1; index < TaskSubItemCount; ++index)
            SetTaskField(from, index, kSourceTexts[index + 1]);
        q.replace(1, from);
    }) << kSourceTexts << 30.0;
    QTest::addRow("status") << QueueOperation([](TaskQueue& q) { q.setStatus(1, TaskStatus::Stop); }) << status << 0.0;
    QTest::addRow("output name") << QueueOperation([](TaskQueue& q) { q.setOutputName(1, "out", ".mkv"); }) << named
                                 << 0.0;
    // setClip(1, 30, 50) should write the clip start 00:00:30, the clip end 00:00:50 and a length
    // of 50 - 30 = 20 seconds, 00:00:20, and set ClipStartSec to 30.
    QTest::addRow("clip, with its length and seconds")
        << QueueOperation([](TaskQueue& q) { q.setClip(1, 30, 50); }) << clipped << 30.0;
}

void TestTaskQueue::update()
{
    QFETCH(QueueOperation, operation);
    QFETCH(QStringList, texts);
    QFETCH(double, clipStartSec);

    TaskQueue queue;
    fill(queue);
    const Announcements announcements(queue);
    operation(queue);

    QStringList stored;
    for (int index = -1; index < TaskSubItemCount; ++index)
        stored << TaskField(queue.at(1), index);
    QCOMPARE(stored, texts);
    QCOMPARE(queue.at(1).ClipStartSec, clipStartSec);
    // Each update is announced as one dataChanged on row 1, whatever fields it touched.
    QCOMPARE(announcements.heard(), QStringList{"changed 1"});
    // A changed path is found under its new name only.
    QCOMPARE(queue.contains(kPaths[1]), texts[0] == kPaths[1]);
    QCOMPARE(queue.contains(kPaths[3]), texts[0] == kPaths[3]);
    QCOMPARE(queue.at(0).FileName, kPaths[0]);
    QCOMPARE(queue.at(2).FileName, kPaths[2]);
}

void TestTaskQueue::modelKeepsItsRules()
{
    // The tester checks every announcement against the model's state, as
    // each view relies on it.
    TaskQueue queue;
    // The tester is attached before fill, so every announcement from the first append on is
    // checked against the model's state.
    QAbstractItemModelTester tester(&queue, QAbstractItemModelTester::FailureReportingMode::QtTest);
    fill(queue);
    queue.append(task(kPaths[3]));
    queue.swap(0, 1);
    queue.swap(3, 0);
    queue.setStatus(2, TaskStatus::Failed);
    queue.setOutputName(1, "out", ".mkv");
    queue.setClip(3, 1, 2);
    queue.replace(0, task(kPaths[1]));
    RemovalUndo undo(queue);
    undo.removeRows({0, 2});
    undo.undo();
    undo.removeAll();
    undo.undo();
    // The undo of removeAll restored four rows; removing rows 1 and 3 leaves two, and clear then
    // empties the queue before the last append.
    queue.removeRows({1, 3});
    queue.clear();
    queue.append(task(kPaths[0]));
    QCOMPARE(queue.rowCount(), 1);
    QCOMPARE(queue.columnCount(), int(TaskQueue::ColumnCount));
    QCOMPARE(queue.data(queue.index(0, TaskQueue::StatusColumn)).toString(), QStringLiteral("OK"));
    // StatusRole gives the status as its enum value; the text "OK" corresponds to TaskStatus::Ok.
    QCOMPARE(queue.data(queue.index(0, 0), TaskQueue::StatusRole).toInt(), int(TaskStatus::Ok));
    // Sub-item 4 holds the output extension, and its field role carries that field's name.
    QCOMPARE(queue.roleNames().value(TaskQueue::FieldRoleOf(4)), QByteArray("OutputExt"));
}

void TestTaskQueue::appendComputesSeconds()
{
    // The reals are left at their defaults except ClipEndSec, so any real that comes out right was
    // computed by append from the texts.
    ltvItemData rec;
    rec.FileName = kPaths[0];
    rec.Duration = QStringLiteral("00:01:23.45");
    rec.SourceStart = QStringLiteral("00:00:00.0");
    rec.SourceEnd = QStringLiteral("00:01:23.45");
    rec.ClipLength = QStringLiteral("00:00:40");
    rec.ClipStart = QStringLiteral("00:00:10");
    rec.ClipEnd = QStringLiteral("bad");
    rec.ClipEndSec = 7;

    TaskQueue queue;
    queue.append(rec);
    const ltvItemData& stored = queue.at(0);
    // 00:01:23.45 is 0 * 3600 + 1 * 60 + 23.45 = 83.45 seconds.
    QCOMPARE(stored.DurationSec, 83.45);
    QCOMPARE(stored.SourceStartSec, 0.0);
    QCOMPARE(stored.SourceEndSec, 83.45);
    QCOMPARE(stored.ClipLengthSec, 40.0);
    QCOMPARE(stored.ClipStartSec, 10.0);
    // The clip end text "bad" is no time, so the 7 passed in is replaced by -1: append derives
    // every real from its text.
    QCOMPARE(stored.ClipEndSec, -1.0);
}

void TestTaskQueue::missingRowReadsEmpty()
{
    TaskQueue queue;
    fill(queue);
    for (const int row : {-1, 3}) {
        // at() on a row that does not exist must return an empty record with the default -1 reals
        // rather than fail.
        const ltvItemData& rec = queue.at(row);
        QVERIFY(rec.FileName.isEmpty());
        QVERIFY(rec.Status.isEmpty());
        QCOMPARE(rec.DurationSec, -1.0);
    }
}

// A running task's progress is its Status cell's data, announced for that
// cell alone; it follows its task through moves and goes with its removal.
void TestTaskQueue::runningProgressMovesWithItsTask()
{
    TaskQueue queue;
    QAbstractItemModelTester tester(&queue, QAbstractItemModelTester::FailureReportingMode::QtTest);
    for (int i = 0; i < 3; ++i)
        queue.append(task(kPaths[i], "Converting"));
    // By default, reads the progress role at the Status column of the given row.
    const auto shown = [&queue](int row, int column = TaskQueue::StatusColumn) {
        return queue.index(row, column).data(TaskQueue::ProgressRole);
    };
    // A task with no progress set reads as an invalid QVariant, not as 0.
    QVERIFY(!shown(0).isValid());

    QSignalSpy changed(&queue, &QAbstractItemModel::dataChanged);
    queue.setProgress(1, 40);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex(), queue.index(1, TaskQueue::StatusColumn));
    QCOMPARE(changed.at(0).at(1).toModelIndex(), queue.index(1, TaskQueue::StatusColumn));
    // The change covers only the Status cell of row 1 and names both the progress and the
    // time-left roles.
    QCOMPARE(changed.at(0).at(2).value<QList<int>>(), (QList<int>{TaskQueue::ProgressRole, TaskQueue::TimeLeftRole}));
    QCOMPARE(shown(1), QVariant(40));
    QVERIFY(!shown(1, TaskQueue::InputColumn).isValid());
    // Setting progress leaves the status text as it was.
    QCOMPARE(queue.at(1).Status, QStringLiteral("Converting"));
    // Setting the same value again must not announce anything; the count stays at one.
    queue.setProgress(1, 40);
    QCOMPARE(changed.size(), 1);
    // Values above 100 are held at 100.
    queue.setProgress(1, 250);
    QCOMPARE(shown(1), QVariant(100));

    // After the swap, the progress is found at row 2, and row 1, now holding the former third
    // task, has none.
    queue.swap(1, 2);
    QCOMPARE(shown(2), QVariant(100));
    QVERIFY(!shown(1).isValid());
    // Removing row 0 moves the task up to row 1, and its progress goes with it.
    queue.removeAt(0);
    QCOMPARE(queue.progress(1), 100);
    // Setting -1 clears the progress, so the role reads invalid again.
    queue.setProgress(1, -1);
    QVERIFY(!shown(1).isValid());
    // A row that does not exist is ignored, and progress() reports -1 for it.
    queue.setProgress(7, 50);
    QCOMPARE(queue.progress(7), -1);
}

QTEST_GUILESS_MAIN(TestTaskQueue)
#include "tst_taskqueue.moc"
