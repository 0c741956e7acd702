// The intake without a window: folders read with their subfolders and the
// accepted types, files passed over that are queued already or are no
// regular files, the order of entry whatever order the probes end in, and
// what it says about being busy.
#include "ProgramDir.h"

#include "core/conversion/Intake.h"
#include "core/tasks/TaskQueue.h"
#include "core/tasks/TaskRecord.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Plays the encoder. Each "media file" is a shell fragment saying how the
// encoder behaves on it: `report DURATION` prints a probe report and
// `await LINE` waits until LINE stands in the log beside the program. Each
// run logs "+ NAME" when it starts and "- NAME" when its fragment is done;
// the test writes "go" into the same log to let waiting runs carry on.
const QByteArray FakeEncoder = "#!/bin/sh\n"
                               "media=$2\n"
                               "name=${media##*/}\n"
                               "log=\"${0%/*}/log\"\n"
                               "report() {\n"
                               "    printf \"Input #0, avi, from '%s':\\n  Duration: %s, start: 0.000000, bitrate: 1 "
                               "kb/s\\n    Stream #0:0: Video: mpeg4, yuv420p, 640x480, 25 fps\\n\" \"$media\" \"$1\"\n"
                               "}\n"
                               "await() { until grep -qx -- \"$1\" \"$log\"; do sleep 0.02; done; }\n"
                               "echo \"+ $name\" >> \"$log\"\n"
                               ". \"$media\"\n"
                               "echo \"- $name\" >> \"$log\"\n";

const QByteArray Seven = "report 00:00:07.00\n";

const QString Mask = QStringLiteral("*.avi;*.mpg");

struct Fixture {
    ProgramDir dir;
    TaskQueue tasks;
    Intake intake;
    QSignalSpy entered{&intake, &Intake::entered};

    Fixture() : intake(tasks, dir.installFakeEncoder(FakeEncoder))
    {
        intake.setProfileExt([] { return QStringLiteral(".mkv"); });
    }

    QString media(const QString& name, const QByteArray& fragment = Seven) const { return dir.write(name, fragment); }
    bool logged(const QString& line) const
    {
        return QString::fromUtf8(dir.read(QStringLiteral("log"))).split(u'\n').contains(line);
    }
    void go() const
    {
        QFile file(dir.path() + QStringLiteral("log"));
        QVERIFY(file.open(QIODevice::Append));
        file.write("go\n");
    }
    // The tasks' files relative to the program directory, each with its
    // subfolder after a bar when it has one.
    QStringList listed() const
    {
        QStringList names;
        for (const ltvItemData& task : tasks.tasks()) {
            QString name = QDir(dir.path()).relativeFilePath(task.FileName);
            if (!task.Subfolder.isEmpty())
                name += u'|' + task.Subfolder;
            names << name;
        }
        return names;
    }
};

} // namespace

class TestIntake : public QObject
{
    Q_OBJECT

private slots:
    void foldersWithTheirTypes_data();
    void foldersWithTheirTypes();
    void droppedPaths();
    void passesOverWhatIsQueuedOrNoFile();
    void orderKeptWhateverOrderProbesEnd();
    void busyAndDrained();
    void manyFilesEnterInChunks();
};

void TestIntake::foldersWithTheirTypes_data()
{
    QTest::addColumn<bool>("subfolders");
    QTest::addColumn<bool>("keepStructure");
    QTest::addColumn<QStringList>("expected");

    QTest::addRow("the folder alone") << false << false << QStringList{"in/A.avi", "in/b.MPG"};
    QTest::addRow("with its subfolders") << true << false
                                         << QStringList{"in/A.avi", "in/b.MPG", "in/sub/c.avi", "in/sub/deep/d.mpg"};
    QTest::addRow("keeping the structure")
        << true << true << QStringList{"in/A.avi", "in/b.MPG", "in/sub/c.avi|sub", "in/sub/deep/d.mpg|sub/deep"};
}

void TestIntake::foldersWithTheirTypes()
{
    QFETCH(bool, subfolders);
    QFETCH(bool, keepStructure);
    QFETCH(QStringList, expected);
    Fixture f;
    for (const QString& name : {"in/b.MPG", "in/A.avi", "in/notes.txt", "in/sub/c.avi", "in/sub/deep/d.mpg",
                                "in/.hidden/e.avi", "in/sub/f.mp4"})
        f.media(name);

    f.intake.appendFolder(f.dir.path() + QStringLiteral("in"), {{}, {Mask, subfolders, keepStructure}});
    QTRY_COMPARE(f.intake.pending(), qsizetype(0));
    QCOMPARE(f.listed(), expected);
    // Each task is named with the profile's type and holds what its probe found.
    QCOMPARE(f.tasks.at(0).OutputExt, QStringLiteral(".mkv"));
    QCOMPARE(f.tasks.at(0).Duration, QStringLiteral("00:00:07.00"));
}

void TestIntake::droppedPaths()
{
    Fixture f;
    f.media(QStringLiteral("in/one.avi"));
    const QString loose = f.media(QStringLiteral("loose.mpg"));
    const QString other = f.media(QStringLiteral("other.mp4"));
    const QString overlong = f.dir.path() + QString(Intake::MaxDroppedPathLength, u'x') + QStringLiteral(".avi");

    f.intake.appendDropped({f.dir.path() + QStringLiteral("in"), other, overlong, loose},
                           {{QStringLiteral(".avi"), QStringLiteral(".mpg")}, {Mask, false, false}});
    QTRY_COMPARE(f.intake.pending(), qsizetype(0));
    QCOMPARE(f.listed(), (QStringList{"in/one.avi", "loose.mpg"}));
}

void TestIntake::passesOverWhatIsQueuedOrNoFile()
{
    Fixture f;
    const QString clip = f.media(QStringLiteral("clip.avi"), "await go\n" + Seven);
    const QString pipe = f.dir.path() + QStringLiteral("pipe.avi");
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

    f.intake.append(QStringList{clip, clip, pipe});
    QCOMPARE(f.intake.pending(), qsizetype(1));
    // Waiting, and named again.
    f.intake.append(QStringList{clip});
    QCOMPARE(f.intake.waitingFiles(), (QList<WaitingFile>{{clip, QString()}}));
    f.go();
    QTRY_COMPARE(f.tasks.count(), 1);
    // In the list, and named again.
    f.intake.append(QStringList{clip});
    QCOMPARE(f.intake.pending(), qsizetype(0));
    QCOMPARE(f.listed(), QStringList{"clip.avi"});
}

void TestIntake::orderKeptWhateverOrderProbesEnd()
{
    Fixture f;
    f.intake.probes().setMaxRunning(3);
    const QString slow = f.media(QStringLiteral("slow.avi"), "await go\n" + Seven);
    const QString unprobed = f.media(QStringLiteral("unprobed.avi"));
    const QString quick = f.media(QStringLiteral("quick.avi"));
    const QString last = f.media(QStringLiteral("last.avi"));

    f.intake.append({{slow, QString(), true}, {unprobed, QStringLiteral("s"), false}, {quick, QString(), true}});
    f.intake.append(QStringList{last});
    QTRY_VERIFY(f.logged(QStringLiteral("- quick.avi")));
    QTRY_VERIFY(f.logged(QStringLiteral("- last.avi")));
    // Later files whose probes have ended, and one that needs none, wait
    // for the first.
    QCOMPARE(f.tasks.count(), 0);
    QCOMPARE(f.intake.pending(), qsizetype(4));
    QCOMPARE(f.intake.waitingFiles().value(1), (WaitingFile{unprobed, QStringLiteral("s")}));

    f.go();
    QTRY_COMPARE(f.tasks.count(), 4);
    QCOMPARE(f.listed(), (QStringList{"slow.avi", "unprobed.avi|s", "quick.avi", "last.avi"}));
    QCOMPARE(f.entered.size(), 4);
    QCOMPARE(f.entered.at(0).at(0).toString(), slow);
    QCOMPARE(f.entered.at(1).at(0).toString(), unprobed);
    // A file taken without a probe has no length until it is converted.
    QCOMPARE(f.tasks.at(1).Duration, QString());
    QCOMPARE(f.tasks.at(2).Duration, QStringLiteral("00:00:07.00"));

    // Files that need no probe enter at once when none waits before them.
    const QString direct = f.media(QStringLiteral("direct.avi"));
    f.intake.append({{direct, QString(), false}});
    QCOMPARE(f.tasks.count(), 5);
}

void TestIntake::busyAndDrained()
{
    Fixture f;
    QSignalSpy busy(&f.intake, &Intake::busyChanged);
    QSignalSpy drained(&f.intake, &Intake::drained);
    const QString first = f.media(QStringLiteral("first.avi"), "await go\n" + Seven);
    const QString second = f.media(QStringLiteral("second.avi"), "await go\n" + Seven);

    f.intake.append(QStringList{first, second});
    QCOMPARE(busy.size(), 1);
    QCOMPARE(busy.at(0).at(0).toBool(), true);
    bool afterBoth = false;
    f.intake.afterAdding([&] { afterBoth = f.tasks.count() == 2; });
    QTRY_VERIFY(f.logged(QStringLiteral("+ first.avi")) && f.logged(QStringLiteral("+ second.avi")));
    QVERIFY(f.intake.isBusy());
    f.go();
    QTRY_COMPARE(f.tasks.count(), 2);
    QVERIFY(afterBoth);
    QCOMPARE(drained.size(), 1);
    QCOMPARE(busy.size(), 2);
    QCOMPARE(busy.at(1).at(0).toBool(), false);

    // Dropping the waiting files ends the busy time as well.
    f.intake.append(QStringList{f.media(QStringLiteral("third.avi"), "await go\n" + Seven)});
    QCOMPARE(busy.size(), 3);
    f.intake.clear();
    QCOMPARE(busy.size(), 4);
    QCOMPARE(busy.at(3).at(0).toBool(), false);
    QCOMPARE(drained.size(), 2);
    f.go();
    QTest::qWait(200);
    QCOMPARE(f.tasks.count(), 2);
}

void TestIntake::manyFilesEnterInChunks()
{
    // More files than one chunk can take: those that need no probe, whose
    // names need not even exist, enter in order, a chunk at a time, each
    // chunk one insertion, and the first at once.
    Fixture f;
    constexpr int Count = 20000;
    QList<IntakeFile> files;
    for (int i = 0; i < Count; ++i)
        files.append({f.dir.path() + QStringLiteral("gone/%1.avi").arg(i), QString(), false});
    QSignalSpy inserted(&f.tasks, &TaskQueue::rowsInserted);
    QSignalSpy drained(&f.intake, &Intake::drained);

    f.intake.append(files);
    QVERIFY(f.tasks.count() > 0);
    QVERIFY(f.tasks.count() < Count);
    QCOMPARE(f.intake.pending(), qsizetype(Count - f.tasks.count()));
    QTRY_COMPARE_WITH_TIMEOUT(f.tasks.count(), Count, 30000);
    QCOMPARE(drained.size(), 1);
    QCOMPARE(f.entered.size(), Count);
    QVERIFY(inserted.size() > 1);
    QVERIFY(inserted.size() < Count / 10);
    for (int i = 0; i < Count; i += 997)
        QCOMPARE(f.tasks.at(i).FileName, files.at(i).path);
    QCOMPARE(f.tasks.at(Count - 1).FileName, files.last().path);
}

QTEST_MAIN(TestIntake)
#include "tst_intake.moc"
