// The queue file on its own: what it keeps of a task, what comes back of it,
// and how a damaged file is met; and the keeper that writes it as the queue
// changes.
#include "ProgramDir.h"

#include "core/storage/TNewInifile.h"
#include "core/tasks/MediaNames.h"
#include "core/tasks/QueueFile.h"
#include "core/tasks/QueueKeeper.h"
#include "core/tasks/TaskQueue.h"
#include "core/tasks/TaskRecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QtTest>

namespace {

const auto AllExist = [](const QString&) { return true; };

// A task whose eleven texts all differ, so that a field written under the
// wrong key shows.
ltvItemData Task(const QString& path, const QString& status = QStringLiteral("OK"))
{
    ltvItemData task;
    const QStringList texts{path,
                            QStringLiteral("00:01:40.00"),
                            QStringLiteral("320x240"),
                            status,
                            QStringLiteral("clip out"),
                            QStringLiteral(".avi"),
                            QStringLiteral("00:00:00.0"),
                            QStringLiteral("00:01:40.00"),
                            QStringLiteral("00:00:30.0"),
                            QStringLiteral("00:00:10.0"),
                            QStringLiteral("00:00:40.0")};
    for (int field = -1; field < TaskSubItemCount; ++field)
        SetTaskField(task, field, texts.at(field + 1));
    return task;
}

QStringList Texts(const ltvItemData& task)
{
    QStringList texts;
    for (int field = -1; field < TaskSubItemCount; ++field)
        texts << TaskField(task, field);
    return texts;
}

QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

class TestQueueFile : public QObject
{
    Q_OBJECT

private slots:
    void oddTextsReadBackExactly_data();
    void oddTextsReadBackExactly();
    void statusesAfterAnEnd_data();
    void statusesAfterAnEnd();
    void missingInputsAreLeftOut();
    void missingFileIsAnEmptyQueue();
    void damagedFileIsPutAside_data();
    void damagedFileIsPutAside();
    void outputNameStaysInTheFolder_data();
    void outputNameStaysInTheFolder();
    void unwritableFileThrows();
    void besideThePreferences();
    void keeperWritesChangesTogether();
    void relativePathsAreResolved_data();
    void relativePathsAreResolved();
    void waitingFilesKeepTheirOrder();
};

void TestQueueFile::oddTextsReadBackExactly_data()
{
    QTest::addColumn<QString>("text");
    QTest::addRow("blank") << QString();
    QTest::addRow("spaces") << QStringLiteral("  both ends  ");
    QTest::addRow("equals") << QStringLiteral("a=b==c=");
    QTest::addRow("section-like") << QStringLiteral("[Task 1]");
    QTest::addRow("header-like") << QStringLiteral("[Framewright queue]\nCount=0");
    QTest::addRow("line ends") << QStringLiteral("one\r\ntwo\nthree\r");
    QTest::addRow("backslashes") << QStringLiteral("C:\\new\\x41\\\\n\\");
    QTest::addRow("controls") << QStringLiteral("tab\there, bell\a, nul") + QChar(0) + QStringLiteral(" end");
    QTest::addRow("non-ASCII") << QStringLiteral("Füße/日本語/Ελληνικά/😀.mkv");
}

void TestQueueFile::oddTextsReadBackExactly()
{
    QFETCH(QString, text);
    ProgramDir dir;
    const QString path = dir.path() + QStringLiteral("Queue.ini");

    // The text in every field of one task, between two plain tasks. The
    // output name is the input's own, as a fresh task has it: any other
    // name must be a plain file name.
    ltvItemData odd;
    for (int field = -1; field < TaskSubItemCount; ++field)
        SetTaskField(odd, field, text + QString::number(field));
    // Input paths are absolute in the file.
    SetTaskField(odd, -1, u'/' + odd.FileName);
    odd.OutputName = InputOutputName(odd.FileName);
    const QList<ltvItemData> tasks{Task(QStringLiteral("/a.avi")), odd, Task(QStringLiteral("/b.avi"))};
    WriteQueueFile(path, tasks);

    const QueueReading reading = ReadQueueFile(path, AllExist);
    QCOMPARE(reading.problem, QString());
    QCOMPARE(reading.tasks.size(), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(Texts(reading.tasks.at(i)), Texts(tasks.at(i)));
    // The seconds are those of the texts, as for a task added by hand.
    QCOMPARE(reading.tasks.at(0).ClipLengthSec, 30.0);
    QCOMPARE(reading.tasks.at(0).ClipStartSec, 10.0);
}

void TestQueueFile::statusesAfterAnEnd_data()
{
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QString>("restored");
    // A run that did not end by itself left no output: the task says so.
    QTest::addRow("converting") << QStringLiteral("Converting") << QStringLiteral("Stop");
    QTest::addRow("paused") << QStringLiteral("Paused") << QStringLiteral("Stop");
    for (const char* kept : {"OK", "Complete", "Failed", "Stop", ""})
        QTest::addRow("%s kept", kept) << QString::fromLatin1(kept) << QString::fromLatin1(kept);
}

void TestQueueFile::statusesAfterAnEnd()
{
    QFETCH(QString, saved);
    QFETCH(QString, restored);
    ProgramDir dir;
    const QString path = dir.path() + QStringLiteral("Queue.ini");
    WriteQueueFile(path, {Task(QStringLiteral("/a.avi"), saved)});
    const QueueReading reading = ReadQueueFile(path, AllExist);
    QCOMPARE(reading.tasks.size(), 1);
    QCOMPARE(reading.tasks.at(0).Status, restored);
}

void TestQueueFile::missingInputsAreLeftOut()
{
    ProgramDir dir;
    const QString first = dir.write(QStringLiteral("first.avi"), "x");
    const QString gone = dir.write(QStringLiteral("gone.avi"), "x");
    const QString last = dir.write(QStringLiteral("last.avi"), "x");
    const QString path = dir.path() + QStringLiteral("Queue.ini");
    WriteQueueFile(path, {Task(first), Task(gone), Task(last)});
    QVERIFY(QFile::remove(gone));

    const QueueReading reading = ReadQueueFile(path);
    QCOMPARE(reading.problem, QString());
    QCOMPARE(reading.tasks.size(), 2);
    QCOMPARE(reading.tasks.at(0).FileName, first);
    QCOMPARE(reading.tasks.at(1).FileName, last);
    // Leaving a row out is no damage: the file stays where it is.
    QVERIFY(QFileInfo::exists(path));
}

void TestQueueFile::missingFileIsAnEmptyQueue()
{
    ProgramDir dir;
    const QueueReading reading = ReadQueueFile(dir.path() + QStringLiteral("Queue.ini"));
    QVERIFY(reading.tasks.isEmpty());
    QCOMPARE(reading.problem, QString());
}

void TestQueueFile::damagedFileIsPutAside_data()
{
    QTest::addColumn<QByteArray>("content");

    ProgramDir dir;
    const QString path = dir.path() + QStringLiteral("Queue.ini");
    WriteQueueFile(path, {Task(QStringLiteral("/a.avi")), Task(QStringLiteral("/b.avi"))});
    const QByteArray good = ReadBytes(path);
    QVERIFY(!good.isEmpty());

    QTest::addRow("empty") << QByteArray();
    QTest::addRow("not a queue") << QByteArray("[Preferences]\nOutput=/tmp\n");
    QTest::addRow("cut short") << good.left(good.size() / 2);
    QTest::addRow("no last line end") << good.chopped(1);
    QByteArray fewer = good;
    fewer.replace("Count=2", "Count=3");
    QTest::addRow("count too high") << fewer;
    QByteArray badEscape = good;
    badEscape.replace("FileName=/b.avi", "FileName=/b\\q.avi");
    QTest::addRow("unknown escape") << badEscape;
    QByteArray badHex = good;
    badHex.replace("FileName=/b.avi", "FileName=/b\\x4");
    QTest::addRow("short hex escape") << badHex;
    QByteArray badUtf8 = good;
    badUtf8.replace("FileName=/b.avi", "FileName=/b\xff\xfe.avi");
    QTest::addRow("not UTF-8") << badUtf8;
    QByteArray wrongKey = good;
    wrongKey.replace("Status=", "State=");
    QTest::addRow("unknown key") << wrongKey;
    QTest::addRow("binary") << QByteArray("\x00\x01\x02\xff", 4);
}

void TestQueueFile::damagedFileIsPutAside()
{
    QFETCH(QByteArray, content);
    ProgramDir dir;
    const QString path = dir.path() + QStringLiteral("Queue.ini");
    const QString aside = DamagedQueueFilePath(path);
    // An older damaged file is replaced by the newer one.
    WriteBytes(aside, "older");
    WriteBytes(path, content);

    const QueueReading reading = ReadQueueFile(path, AllExist);
    QVERIFY(reading.tasks.isEmpty());
    QVERIFY(!reading.problem.isEmpty());
    QVERIFY(!QFileInfo::exists(path));
    QCOMPARE(aside, path + QStringLiteral(".damaged"));
    QCOMPARE(ReadBytes(aside), content);

    // Once it is aside, the next start finds no file and no problem.
    const QueueReading again = ReadQueueFile(path, AllExist);
    QCOMPARE(again.problem, QString());
}

void TestQueueFile::outputNameStaysInTheFolder_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("outputName");
    QTest::addColumn<bool>("damaged");

    const QString clip = QStringLiteral("/v/clip.avi");
    QTest::addRow("climbing") << clip << "../victim/pwned" << true;
    QTest::addRow("parent") << clip << ".." << true;
    QTest::addRow("this folder") << clip << "." << true;
    QTest::addRow("into a folder") << clip << "sub/name" << true;
    QTest::addRow("absolute") << clip << "/tmp/pwned" << true;
    QTest::addRow("Windows separator") << clip << "..\\victim\\pwned" << true;
    QTest::addRow("hidden") << clip << ".pwned" << true;
    QTest::addRow("blank") << clip << "   " << true;
    QTest::addRow("line end") << clip << "two\nlines" << true;
    QTest::addRow("NUL") << clip << QStringLiteral("cut") + QChar(0) + QStringLiteral("here") << true;
    QTest::addRow("empty: the input's own") << clip << "" << false;
    QTest::addRow("plain") << clip << "holiday 2026" << false;
    QTest::addRow("dots inside") << clip << "take..2.final" << false;
    QTest::addRow("blanks around") << clip << " spaced " << false;
    QTest::addRow("non-ASCII") << clip << "Füße 日本語 😀" << false;
    // A fresh task of a hidden input is named after it.
    QTest::addRow("hidden input's own name") << "/v/.clip.avi"
                                             << ".clip" << false;
}

// A saved queue whose task names an output that would leave the output
// folder, or hide it, is no queue this program wrote: it is put aside as
// damaged, as one with such a subfolder is.
void TestQueueFile::outputNameStaysInTheFolder()
{
    QFETCH(QString, input);
    QFETCH(QString, outputName);
    QFETCH(bool, damaged);
    ProgramDir dir;
    const QString path = dir.path() + QStringLiteral("Queue.ini");
    ltvItemData task = Task(input);
    task.OutputName = outputName;
    WriteQueueFile(path, {Task(QStringLiteral("/a.avi")), task});
    const QByteArray content = ReadBytes(path);

    const QueueReading reading = ReadQueueFile(path, AllExist);
    if (!damaged) {
        QCOMPARE(reading.problem, QString());
        QCOMPARE(reading.tasks.size(), 2);
        QCOMPARE(reading.tasks.at(1).OutputName, outputName);
        return;
    }
    QCOMPARE(reading.problem, QStringLiteral("the line \"OutputName\" of task 2 is damaged"));
    QVERIFY(reading.tasks.isEmpty());
    QVERIFY(!QFileInfo::exists(path));
    QCOMPARE(ReadBytes(DamagedQueueFilePath(path)), content);
}

void TestQueueFile::unwritableFileThrows()
{
    ProgramDir dir;
    const QString path = dir.path() + QStringLiteral("no such folder/Queue.ini");
    try {
        WriteQueueFile(path, {Task(QStringLiteral("/a.avi"))});
        QFAIL("no error for a file that cannot be written");
    } catch (const IniFileError& error) {
        QCOMPARE(error.path(), path);
        QVERIFY(!error.reason().isEmpty());
    }
}

void TestQueueFile::besideThePreferences()
{
    QCOMPARE(QueueFilePathFor(QStringLiteral("/home/u/.config/framewright/Preferences.ini")),
             QStringLiteral("/home/u/.config/framewright/Queue.ini"));
}

void TestQueueFile::keeperWritesChangesTogether()
{
    ProgramDir dir;
    const QString path = dir.path() + QStringLiteral("Queue.ini");
    const QString first = dir.write(QStringLiteral("first.avi"), "x");
    const QString second = dir.write(QStringLiteral("second.avi"), "x");
    TaskQueue tasks;
    QueueKeeper keeper(tasks, path);

    // A burst of changes is one write, after the delay.
    tasks.append(Task(first));
    tasks.append(Task(second));
    tasks.setStatus(1, TaskStatus::Converting);
    QVERIFY(!QFileInfo::exists(path));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(path), 5000);
    const QByteArray written = ReadBytes(path);
    QCOMPARE(ReadQueueFile(path).tasks.size(), 2);

    // Nothing changed, nothing written; a change is written at once on demand.
    keeper.saveNow();
    QCOMPARE(ReadBytes(path), written);
    tasks.removeAt(0);
    keeper.saveNow();
    TaskQueue restored;
    QueueKeeper reader(restored, path);
    QCOMPARE(reader.restore().problem, QString());
    QCOMPARE(restored.count(), 1);
    QCOMPARE(restored.at(0).FileName, second);
    QCOMPARE(restored.at(0).Status, QStringLiteral("Stop"));

    // Clearing the list leaves an empty queue, not the old one.
    tasks.clear();
    keeper.saveNow();
    QCOMPARE(ReadQueueFile(path).tasks.size(), 0);
    QCOMPARE(ReadQueueFile(path).problem, QString());
}

void TestQueueFile::relativePathsAreResolved_data()
{
    QTest::addColumn<bool>("folderKnown");  // written with the folder it was written from
    QTest::addColumn<bool>("startedThere"); // read with that folder as the current one
    QTest::addColumn<bool>("restored");
    QTest::addRow("folder known, read elsewhere") << true << false << true;
    QTest::addRow("folder known, read there") << true << true << true;
    QTest::addRow("earlier version, read there") << false << true << true;
    QTest::addRow("earlier version, read elsewhere") << false << false << false;
}

// A queue that names its inputs relative to the folder it was written from,
// as earlier versions wrote what the command line gave them.
void TestQueueFile::relativePathsAreResolved()
{
    QFETCH(bool, folderKnown);
    QFETCH(bool, startedThere);
    QFETCH(bool, restored);
    ProgramDir dir;
    const QString there = dir.path() + QStringLiteral("there");
    const QString elsewhere = dir.path() + QStringLiteral("elsewhere");
    QVERIFY(QDir().mkpath(elsewhere));
    const QString input = dir.write(QStringLiteral("there/vids/a.avi"), "x");
    const QString absolute = dir.write(QStringLiteral("b.avi"), "x");
    const QString path = dir.path() + QStringLiteral("Queue.ini");
    const QString saved = QDir::currentPath();
    QVERIFY(QDir::setCurrent(there));
    WriteQueueFile(path, {Task(input), Task(absolute)});
    QByteArray content = ReadBytes(path);
    QVERIFY(content.contains("\nFolder=" + there.toUtf8() + "\n"));
    content.replace("FileName=" + input.toUtf8(), "FileName=vids/a.avi");
    if (!folderKnown) {
        // The earlier layout: no folder, no subfolders, no waiting files.
        content.replace("Version=3", "Version=1");
        content.replace("Folder=" + there.toUtf8() + "\n", "");
        content.replace("Subfolder=\n", "");
        content.replace("Waiting=0\n", "");
    }
    WriteBytes(path, content);

    QVERIFY(QDir::setCurrent(startedThere ? there : elsewhere));
    const QueueReading reading = ReadQueueFile(path);
    QVERIFY(QDir::setCurrent(saved));

    QCOMPARE(reading.problem, QString());
    QStringList inputs;
    for (const ltvItemData& task : reading.tasks)
        inputs << task.FileName;
    QCOMPARE(inputs, restored ? QStringList({input, absolute}) : QStringList{absolute});
    QCOMPARE(reading.unresolved, restored ? QStringList() : QStringList{QStringLiteral("vids/a.avi")});
    // What cannot be placed is kept as it was, and told.
    QCOMPARE(ReadBytes(UnresolvedQueueFilePath(path)), restored ? QByteArray() : content);
}

void TestQueueFile::waitingFilesKeepTheirOrder()
{
    ProgramDir dir;
    const QString path = dir.path() + QStringLiteral("Queue.ini");
    const QString task = dir.write(QStringLiteral("task.avi"), "x");
    const QString c = dir.write(QStringLiteral("c.avi"), "x");
    const QString a = dir.write(QStringLiteral("sub/a.avi"), "x");
    const QString gone = dir.write(QStringLiteral("gone.avi"), "x");
    const QString b = dir.write(QStringLiteral("b=\n.avi"), "x");
    WriteQueueFile(path, {Task(task)}, {{c, QString()}, {a, QStringLiteral("sub")}, {gone, QString()}, {b, QString()}});
    QVERIFY(QFile::remove(gone));

    const QueueReading reading = ReadQueueFile(path);
    QCOMPARE(reading.problem, QString());
    QCOMPARE(reading.tasks.size(), 1);
    QCOMPARE(reading.waiting, (QList<WaitingFile>{{c, QString()}, {a, QStringLiteral("sub")}, {b, QString()}}));

    // A waiting file's subfolder is checked as a task's is.
    QByteArray climbing = ReadBytes(path);
    climbing.replace("Subfolder=sub", "Subfolder=../sub");
    WriteBytes(path, climbing);
    QVERIFY(!ReadQueueFile(path).problem.isEmpty());
}

QTEST_GUILESS_MAIN(TestQueueFile)
#include "tst_queuefile.moc"
