// Video libraries without any window: the other containers among the
// accepted types, folder trees listed in order and without loops, the
// subfolder a task carries through the queue file to its output folder,
// and the words of the notice at the end of a batch.
#include "core/conversion/BatchNotice.h"
#include "core/conversion/OutputPath.h"
#include "core/storage/TNewInifile.h"
#include "core/tasks/InputFiles.h"
#include "core/tasks/MediaNames.h"
#include "core/tasks/QueueFile.h"
#include "core/tasks/TaskQueue.h"
#include "core/tasks/TaskRecord.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

bool Touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
}

ltvItemData Task(const QString& path, const QString& subfolder = QString())
{
    ltvItemData task;
    SetTaskField(task, -1, path);
    SetTaskField(task, 2, QStringLiteral("OK"));
    SetTaskField(task, 3, QFileInfo(path).completeBaseName());
    task.Subfolder = subfolder;
    return task;
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestFolderTree : public QObject
{
    Q_OBJECT

private slots:
    void otherContainers();
    void treeInOrderWithoutLoops();
    void folderMasks_data();
    void folderMasks();
    void commandLineTrees();
    void plainSubfolders_data();
    void plainSubfolders();
    void queueFileCarriesSubfolders();
    void damagedSubfolderLine_data();
    void damagedSubfolderLine();
    void finishedOutput();
    void notice_data();
    void notice();
};

void TestFolderTree::otherContainers()
{
    // Off, the accepted types and the dialog's filter are those of old.
    QCOMPARE(InputExtensions(false), InputExtensions());
    QCOMPARE(InputMask(false), InputMask());
    QCOMPARE(OpenDialogFilterText(false), OpenDialogFilterText());
    QVERIFY(!HasInputExtension(QStringLiteral("/v/a.MKV"), InputExtensions(false)));

    // On, ten more types, in any letter case.
    const QStringList all = InputExtensions(true);
    QCOMPARE(all.size(), 18);
    QCOMPARE(all.mid(0, 8), InputExtensions());
    for (const char* name : {"a.MKV", "b.webm", "c.m4v", "d.ts", "e.M2TS", "f.mts", "g.flv", "h.3gp", "i.ogv", "j.mxf"})
        QVERIFY2(HasInputExtension(QStringLiteral("/v/") + QLatin1String(name), all), name);
    QVERIFY(!HasInputExtension(QStringLiteral("/v/picture.png"), all));
    QVERIFY(InputMask(true).startsWith(InputMask()));
    QVERIFY(InputMask(true).endsWith(QStringLiteral("*.ogv;*.mxf;")));

    // One entry more, right before "All Files", which Qt's dialog takes as
    // it stands; everything before it is unchanged.
    const QString others = QStringLiteral("Other Video Files (*.mkv *.webm *.m4v *.ts *.m2ts *.mts *.flv *.3gp *.ogv "
                                          "*.mxf)");
    const QString withOthers = OpenDialogFilterText(true);
    const QString allFiles = QStringLiteral("All Files (*.*)|*.*");
    QCOMPARE(withOthers, OpenDialogFilterText().chopped(allFiles.size()) + others +
                             QStringLiteral("|*.mkv;*.webm;*.m4v;*.ts;*.m2ts;*.mts;*.flv;*.3gp;*.ogv;*.mxf|") +
                             allFiles);
    QVERIFY(ToQtNameFilter(withOthers).endsWith(QStringLiteral(";;") + others + QStringLiteral(";;All Files (*.*)")));
}

void TestFolderTree::treeInOrderWithoutLoops()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString r = root.path() + u'/';
    for (const char* name : {"b.avi", "A.mkv", "note.txt", ".hidden.avi", ".secret/x.avi", "sub1/c.avi",
                             "sub1/deeper/d.avi", "sub1/deeper/D2.MPG", "Zed/e.avi", "Zed/.h/y.avi", "empty/z.txt"})
        QVERIFY(Touch(r + QLatin1String(name)));
    // A loop back to the top, and a second way into sub1.
    QVERIFY(QFile::link(r, r + QStringLiteral("sub1/deeper/up")));
    QVERIFY(QFile::link(r + QStringLiteral("sub1"), r + QStringLiteral("sub2")));

    QList<FoundFile> found = AcceptedFilesInTree(r, InputMask(true));
    QStringList listed;
    for (const FoundFile& file : std::as_const(found))
        listed << file.path.mid(r.size()) + QStringLiteral(" in ") + file.subfolder;
    // Files of a folder first, then its subfolders, each read whole, by name
    // without regard to case; hidden ones, links back and second ways in
    // left out.
    QCOMPARE(listed, (QStringList{"A.mkv in ", "b.avi in ", "sub1/c.avi in sub1", "sub1/deeper/d.avi in sub1/deeper",
                                  "sub1/deeper/D2.MPG in sub1/deeper", "Zed/e.avi in Zed"}));

    // Without the other containers, the .mkv is no video.
    found = AcceptedFilesInTree(r, InputMask(false));
    QCOMPARE(found.size(), 5);
    QCOMPARE(found.first().path, r + QStringLiteral("b.avi"));
}

void TestFolderTree::folderMasks_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QStringList>("expected");
    // Masks of plain endings are matched by a set, any other by the
    // listing's own patterns: both give the same files in the same order.
    QTest::newRow("one ending, any case") << "*.mp4" << QStringList{"a.mp4", "B.MP4"};
    QTest::newRow("endings in capitals") << "*.MP4;*.gz" << QStringList{"a.mp4", "B.MP4", "d.tar.gz"};
    QTest::newRow("ending with a dot") << "*.tar.gz" << QStringList{"d.tar.gz"};
    QTest::newRow("wildcard in the name") << "clip?.avi" << QStringList{"clip1.avi"};
    QTest::newRow("plain and other") << "*.avi;*.tar.gz" << QStringList{"clip1.avi", "d.tar.gz"};
    QTest::newRow("no mask") << "" << QStringList{"a.mp4", "B.MP4", "c.mp4.txt", "clip1.avi", "d.tar.gz"};
}

void TestFolderTree::folderMasks()
{
    QFETCH(QString, mask);
    QFETCH(QStringList, expected);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString r = root.path() + u'/';
    for (const char* name : {"a.mp4", "B.MP4", "c.mp4.txt", "d.tar.gz", "clip1.avi", ".h.mp4", "x.mp4/inside.mp4"})
        QVERIFY(Touch(r + QLatin1String(name)));
    QStringList names;
    for (const QString& path : AcceptedFilesIn(r, mask))
        names << path.mid(r.size());
    QCOMPARE(names, expected);
}

void TestFolderTree::commandLineTrees()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString r = root.path() + u'/';
    for (const char* name : {"top.avi", "a/one.avi", "a/b/two.avi", "clip.data"})
        QVERIFY(Touch(r + QLatin1String(name)));

    // One level only unless asked.
    CommandLineInputs flat = GatherCommandLineInputs({r}, InputExtensions(), InputMask());
    QCOMPARE(flat.files, QStringList{r + QStringLiteral("top.avi")});
    QVERIFY(flat.subfolders.isEmpty());

    InputGathering how;
    how.recursive = true;
    how.takeAnyNamedFile = true;
    const CommandLineInputs deep =
        GatherCommandLineInputs({r, r + QStringLiteral("clip.data")}, InputExtensions(), InputMask(), how);
    QCOMPARE(deep.files, (QStringList{r + QStringLiteral("top.avi"), r + QStringLiteral("a/one.avi"),
                                      r + QStringLiteral("a/b/two.avi"), r + QStringLiteral("clip.data")}));
    QCOMPARE(deep.subfolders.value(r + QStringLiteral("a/b/two.avi")), QStringLiteral("a/b"));
    QCOMPARE(deep.subfolders.value(r + QStringLiteral("a/one.avi")), QStringLiteral("a"));
    QVERIFY(!deep.subfolders.contains(r + QStringLiteral("top.avi")));
    // A named file of another type is taken, to be checked, never as a
    // folder's file.
    QCOMPARE(deep.unchecked, QStringList{r + QStringLiteral("clip.data")});
    QVERIFY(deep.notAccepted.isEmpty());
}

void TestFolderTree::plainSubfolders_data()
{
    QTest::addColumn<QString>("subfolder");
    QTest::addColumn<bool>("plain");
    QTest::addColumn<QString>("outputFolder");

    QTest::addRow("none") << QString() << true << "/out/";
    QTest::addRow("one") << "a" << true << "/out/a/";
    QTest::addRow("two, with blanks and dots") << "my clips/v1.2" << true << "/out/my clips/v1.2/";
    QTest::addRow("climbs out") << "a/../../etc" << false << "/out/";
    QTest::addRow("only up") << ".." << false << "/out/";
    QTest::addRow("absolute") << "/etc" << false << "/out/";
    QTest::addRow("empty part") << "a//b" << false << "/out/";
    QTest::addRow("trailing separator") << "a/" << false << "/out/";
    QTest::addRow("dot") << "./a" << false << "/out/";
    QTest::addRow("backslash") << "a\\..\\b" << false << "/out/";
}

void TestFolderTree::plainSubfolders()
{
    QFETCH(QString, subfolder);
    QFETCH(bool, plain);
    QFETCH(QString, outputFolder);
    QCOMPARE(IsPlainSubfolder(subfolder), plain);
    // An output never leaves the folder the user chose.
    QCOMPARE(TaskOutputFolder(QStringLiteral("/out"), Task(QStringLiteral("/v/a.avi"), subfolder)), outputFolder);
}

void TestFolderTree::queueFileCarriesSubfolders()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.path() + QStringLiteral("/Queue.ini");
    const auto exists = [](const QString&) { return true; };

    // Every task has its subfolder line, empty for the output folder itself,
    // and every task's subfolder comes back.
    const QList<ltvItemData> tasks{Task(QStringLiteral("/v/a.avi")),
                                   Task(QStringLiteral("/v/x/y/b.avi"), QStringLiteral("x/y=z\n"))};
    WriteQueueFile(path, tasks);
    QVERIFY(ReadAll(path).startsWith("[Framewright queue]\nVersion=3\n"));
    QCOMPARE(ReadAll(path).count("\nSubfolder="), 2);
    QueueReading reading = ReadQueueFile(path, exists);
    QCOMPARE(reading.problem, QString());
    QCOMPARE(reading.tasks.size(), 2);
    QCOMPARE(reading.tasks.at(0).Subfolder, QString());
    QCOMPARE(reading.tasks.at(1).Subfolder, QStringLiteral("x/y=z\n"));
    QCOMPARE(reading.tasks.at(1).FileName, QStringLiteral("/v/x/y/b.avi"));

    // A whole-record copy takes the subfolder along (moving a task up or down).
    ltvItemData copy;
    CopyTaskFields(reading.tasks.at(1), -2, copy);
    QCOMPARE(copy.Subfolder, QStringLiteral("x/y=z\n"));

    // In the task model the subfolder is row data under its own role, named
    // by its key, and a swap of rows takes it along.
    TaskQueue queue;
    for (const ltvItemData& task : reading.tasks)
        queue.append(task);
    const int role = TaskQueue::FieldRoleOf(TaskSubfolderField);
    QCOMPARE(queue.roleNames().value(role), QByteArray("Subfolder"));
    QCOMPARE(queue.index(1, 0).data(role).toString(), QStringLiteral("x/y=z\n"));
    queue.swap(0, 1);
    QCOMPARE(queue.index(0, 0).data(role).toString(), QStringLiteral("x/y=z\n"));
    QCOMPARE(queue.index(1, 0).data(role).toString(), QString());
}

void TestFolderTree::damagedSubfolderLine_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addRow("climbs out") << QByteArray("Subfolder=../../home");
    QTest::addRow("absolute") << QByteArray("Subfolder=/etc");
    QTest::addRow("other key") << QByteArray("Sub=a");
    QTest::addRow("bad escape") << QByteArray("Subfolder=a\\q");
}

void TestFolderTree::damagedSubfolderLine()
{
    QFETCH(QByteArray, line);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.path() + QStringLiteral("/Queue.ini");
    WriteQueueFile(path, {Task(QStringLiteral("/v/a.avi"), QStringLiteral("a"))});
    QByteArray content = ReadAll(path);
    QVERIFY(content.contains("Subfolder=a\n"));
    content.replace("Subfolder=a\n", line + '\n');
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();

    const QueueReading reading = ReadQueueFile(path, [](const QString&) { return true; });
    QVERIFY(reading.tasks.isEmpty());
    QVERIFY2(reading.problem.contains(QStringLiteral("Subfolder")), qPrintable(reading.problem));
    QVERIFY(QFile::exists(DamagedQueueFilePath(path)));
}

void TestFolderTree::finishedOutput()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString out = dir.path() + u'/';
    const ltvItemData top = Task(QStringLiteral("/v/a.mkv"));
    const ltvItemData deep = Task(QStringLiteral("/v/x/a.mkv"), QStringLiteral("x"));
    QVERIFY(FinishedOutputOf(out, top, QStringLiteral(".mp4")).isEmpty());
    QVERIFY(Touch(out + QStringLiteral("x/a.mp4")));
    // Each in its own folder.
    QVERIFY(FinishedOutputOf(out, top, QStringLiteral(".mp4")).isEmpty());
    QCOMPARE(FinishedOutputOf(out, deep, QStringLiteral(".mp4")), out + QStringLiteral("x/a.mp4"));
    QVERIFY(FinishedOutputOf(out, deep, QStringLiteral(".avi")).isEmpty());
    // A folder of that name is no converted file.
    QVERIFY(QDir().mkpath(out + QStringLiteral("a.mp4")));
    QVERIFY(FinishedOutputOf(out, top, QStringLiteral(".mp4")).isEmpty());
}

void TestFolderTree::notice_data()
{
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("tasks");
    QTest::addColumn<int>("converted");
    QTest::addColumn<int>("failed");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("body");

    QTest::addRow("all converted") << int(BatchEnd::Completed) << 12 << 12 << 0 << "Conversion finished"
                                   << "12 of 12 files converted in 00:03:25";
    QTest::addRow("one file") << int(BatchEnd::Completed) << 1 << 1 << 0 << "Conversion finished"
                              << "1 of 1 file converted in 00:03:25";
    QTest::addRow("some failed") << int(BatchEnd::Completed) << 12 << 10 << 2 << "Conversion finished"
                                 << "2 of 12 failed in 00:03:25";
    QTest::addRow("stopped") << int(BatchEnd::Stopped) << 12 << 3 << 0 << "Conversion stopped"
                             << "3 of 12 files converted in 00:03:25";
    QTest::addRow("no encoder") << int(BatchEnd::LaunchFailed) << 4 << 0 << 1 << "The encoder could not be run"
                                << "1 of 4 failed in 00:03:25";
}

void TestFolderTree::notice()
{
    QFETCH(int, end);
    QFETCH(int, tasks);
    QFETCH(int, converted);
    QFETCH(int, failed);
    QFETCH(QString, summary);
    QFETCH(QString, body);
    const BatchNotice notice = MakeBatchNotice(BatchEnd(end), tasks, converted, failed, 205);
    QCOMPARE(notice.summary, summary);
    QCOMPARE(notice.body, body);
}

QTEST_GUILESS_MAIN(TestFolderTree)
#include "tst_foldertree.moc"
