// framewright-batch over a video library, as its own process with the real
// adapter and ffmpeg on clips made for the test: the containers of today
// taken by default, a folder tree converted into the same tree, and a
// watched folder that converts what settles in it.
#include "ProgramDir.h"
#include "TestMedia.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

constexpr int RunTimeoutMs = 120000;

const QByteArray SmallProfile = "[Main]\nType=mp4\nPara=2\n0=Video Codec\n1=Audio Codec\n"
                                "[Video Codec]\nSort=1\ncmd=-c:v\nList=0\nReadOnly=1\nCaption=MPEG-4\nValue=mpeg4\n"
                                "[Audio Codec]\nSort=2\ncmd=-c:a\nList=0\nReadOnly=1\nCaption=AAC\nValue=aac\n";

// A small clip in the container the name's extension asks for.
bool MakeContainerClip(const QString& path, double seconds, const QString& format, const QStringList& codecs)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                             QStringLiteral("lavfi"), QStringLiteral("-i"),
                             QStringLiteral("testsrc=size=160x120:rate=10"), QStringLiteral("-f"),
                             QStringLiteral("lavfi"), QStringLiteral("-i"),
                             QStringLiteral("sine=frequency=440:sample_rate=44100"), QStringLiteral("-t"),
                             QString::number(seconds)} +
                     codecs + QStringList{QStringLiteral("-f"), format, path});
    return ffmpeg.waitForFinished(RunTimeoutMs) && ffmpeg.exitStatus() == QProcess::NormalExit &&
           ffmpeg.exitCode() == 0;
}

bool MakeMkv(const QString& path, double seconds)
{
    return MakeContainerClip(
        path, seconds, QStringLiteral("matroska"),
        {QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-c:a"), QStringLiteral("mp2")});
}

bool MakeWebm(const QString& path, double seconds)
{
    return MakeContainerClip(path, seconds, QStringLiteral("webm"),
                             {QStringLiteral("-c:v"), QStringLiteral("libvpx"), QStringLiteral("-deadline"),
                              QStringLiteral("realtime"), QStringLiteral("-c:a"), QStringLiteral("libvorbis")});
}

QList<QJsonObject> JsonEvents(const QByteArray& out)
{
    QList<QJsonObject> events;
    for (const QByteArray& line : out.split('\n')) {
        const QJsonDocument document = QJsonDocument::fromJson(line);
        if (document.isObject())
            events << document.object();
    }
    return events;
}

// The values of `key` of every event named `event`, in order.
QStringList EventValues(const QList<QJsonObject>& events, const QString& event, const QString& key)
{
    QStringList values;
    for (const QJsonObject& object : events) {
        if (object.value(QStringLiteral("event")).toString() == event)
            values << object.value(key).toString();
    }
    return values;
}

// Every file below a folder, hidden ones (an unfinished output) included,
// relative to it and in name order.
QStringList TreeOf(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next().mid(folder.size());
    files.sort();
    return files;
}

// A program directory with framewright-batch, the real adapter, a small MP4
// profile and preferences that choose it.
struct BatchDir {
    ProgramDir dir;

    BatchDir()
    {
        QFile::copy(QStringLiteral(FW_BATCH_PATH), program());
        QFile(program()).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        dir.installAdapter();
        dir.write(QStringLiteral("Profiles/Small MP4.apf"), SmallProfile);
        QDir().mkpath(outputFolder());
        dir.write(QStringLiteral("Preferences.ini"),
                  QStringLiteral("[Main]\nProfile=0\nOutput Path=%1\n").arg(outputFolder()).toUtf8());
    }

    QString program() const { return dir.path() + QStringLiteral("framewright-batch"); }
    QString outputFolder() const { return dir.path() + QStringLiteral("out/"); }

    void start(QProcess& process, const QStringList& arguments) const
    {
        process.setWorkingDirectory(dir.path());
        process.start(program(), arguments);
    }

    // Runs to the end; the exit code, or -1 when it did not end.
    int run(const QStringList& arguments, QByteArray* out = nullptr, QByteArray* err = nullptr) const
    {
        QProcess process;
        start(process, arguments);
        if (!process.waitForFinished(RunTimeoutMs)) {
            process.kill();
            process.waitForFinished();
            return -1;
        }
        if (out)
            *out = process.readAllStandardOutput();
        if (err)
            *err = process.readAllStandardError();
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
};

} // namespace

class TestBatchLibrary : public QObject
{
    Q_OBJECT

private slots:
    void todaysContainersByDefault();
    void treeConvertedIntoTheSameTree();
    void watchedFolder();
    void watchedFolderKeepsToItself();
};

void TestBatchLibrary::todaysContainersByDefault()
{
    BatchDir batch;
    QTemporaryDir media;
    QVERIFY(media.isValid());
    const QString m = media.path() + u'/';
    QVERIFY(MakeMkv(m + QStringLiteral("one.mkv"), 1));
    QVERIFY(MakeWebm(m + QStringLiteral("two.webm"), 1));
    // A Matroska file under a name no list knows: taken when named...
    QVERIFY(MakeMkv(m + QStringLiteral("three.capture"), 1));

    QByteArray out;
    QByteArray err;
    QCOMPARE(batch.run({QStringLiteral("--json"), m + QStringLiteral("one.mkv"), m + QStringLiteral("two.webm"),
                        m + QStringLiteral("three.capture")},
                       &out, &err),
             0);
    QCOMPARE(EventValues(JsonEvents(out), QStringLiteral("task-finished"), QStringLiteral("status")),
             QStringList(3, QStringLiteral("Complete")));
    for (const char* name : {"one.mp4", "two.mp4", "three.mp4"})
        QVERIFY2(TestMedia::ProbeDuration(batch.outputFolder() + QLatin1String(name)) > 0.5, name);

    // ...but a folder gives only the files of the video types.
    QVERIFY(QDir(batch.outputFolder()).removeRecursively());
    QVERIFY(QDir().mkpath(batch.outputFolder()));
    QCOMPARE(batch.run({QStringLiteral("--json"), m}, &out), 0);
    QCOMPARE(EventValues(JsonEvents(out), QStringLiteral("task-started"), QStringLiteral("input")),
             (QStringList{m + QStringLiteral("one.mkv"), m + QStringLiteral("two.webm")}));
}

void TestBatchLibrary::treeConvertedIntoTheSameTree()
{
    BatchDir batch;
    QTemporaryDir media;
    QVERIFY(media.isValid());
    const QString root = media.path() + QStringLiteral("/library/");
    for (const char* name : {"a.avi", "l1/a.avi", "l1/b.avi", "l1/l2/c.avi", "l1/l2/l3/d.avi"}) {
        QVERIFY(QDir().mkpath(QFileInfo(root + QLatin1String(name)).absolutePath()));
        QVERIFY(TestMedia::MakeClip(root + QLatin1String(name), 0.5));
    }
    // A link from the deepest folder back to the top, and a hidden folder.
    QVERIFY(QFile::link(root, root + QStringLiteral("l1/l2/l3/back")));
    QVERIFY(QDir().mkpath(root + QStringLiteral(".trash")));
    QVERIFY(QFile::copy(root + QStringLiteral("a.avi"), root + QStringLiteral(".trash/old.avi")));

    // One level unless asked.
    QByteArray out;
    QCOMPARE(batch.run({QStringLiteral("--json"), root}, &out), 0);
    QCOMPARE(TreeOf(batch.outputFolder()), QStringList{QStringLiteral("a.mp4")});
    QVERIFY(QDir(batch.outputFolder()).removeRecursively());
    QVERIFY(QDir().mkpath(batch.outputFolder()));

    QCOMPARE(
        batch.run({QStringLiteral("--json"), QStringLiteral("--recursive"), QStringLiteral("--keep-tree"), root}, &out),
        0);
    // Each file once, in order; each output in the same place of the tree,
    // named as its input, even where another folder has a file of that name.
    QCOMPARE(EventValues(JsonEvents(out), QStringLiteral("task-started"), QStringLiteral("input")),
             (QStringList{root + QStringLiteral("a.avi"), root + QStringLiteral("l1/a.avi"),
                          root + QStringLiteral("l1/b.avi"), root + QStringLiteral("l1/l2/c.avi"),
                          root + QStringLiteral("l1/l2/l3/d.avi")}));
    QCOMPARE(TreeOf(batch.outputFolder()),
             (QStringList{QStringLiteral("a.mp4"), QStringLiteral("l1/a.mp4"), QStringLiteral("l1/b.mp4"),
                          QStringLiteral("l1/l2/c.mp4"), QStringLiteral("l1/l2/l3/d.mp4")}));
    QVERIFY(TestMedia::ProbeDuration(batch.outputFolder() + QStringLiteral("l1/l2/l3/d.mp4")) > 0.3);

    // Without --keep-tree everything lands in the output folder, with
    // numbered names where they meet.
    QVERIFY(QDir(batch.outputFolder()).removeRecursively());
    QVERIFY(QDir().mkpath(batch.outputFolder()));
    QCOMPARE(batch.run({QStringLiteral("--recursive"), root}), 0);
    QCOMPARE(TreeOf(batch.outputFolder()),
             (QStringList{QStringLiteral("a.mp4"), QStringLiteral("a_2.mp4"), QStringLiteral("b.mp4"),
                          QStringLiteral("c.mp4"), QStringLiteral("d.mp4")}));
}

void TestBatchLibrary::watchedFolder()
{
    BatchDir batch;
    QTemporaryDir media;
    QVERIFY(media.isValid());
    const QString staging = media.path() + QStringLiteral("/staging/");
    const QString watched = media.path() + QStringLiteral("/in/");
    QVERIFY(QDir().mkpath(staging));
    QVERIFY(QDir().mkpath(watched + QStringLiteral("deeper")));
    QVERIFY(TestMedia::MakeClip(staging + QStringLiteral("slow.avi"), 2));
    QVERIFY(TestMedia::MakeClip(staging + QStringLiteral("long.avi"), 60));
    // Converted already: skipped. Not a video: fails, and is not retried.
    QVERIFY(TestMedia::MakeClip(watched + QStringLiteral("done.avi"), 0.5));
    QVERIFY(QFile::copy(watched + QStringLiteral("done.avi"), batch.outputFolder() + QStringLiteral("done.mp4")));
    QFile junk(watched + QStringLiteral("junk.avi"));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'z'));
    junk.close();

    // The output inside the watched folder would feed itself.
    QByteArray err;
    QCOMPARE(
        batch.run({QStringLiteral("--watch"), watched, QStringLiteral("--output"), watched + QStringLiteral("deeper")},
                  nullptr, &err),
        2);
    QVERIFY2(err.contains("lies in the watched folder"), err.constData());

    QProcess process;
    QByteArray out;
    connect(&process, &QProcess::readyReadStandardOutput, this, [&] { out += process.readAllStandardOutput(); });
    batch.start(process, {QStringLiteral("--watch"), watched, QStringLiteral("--settle"), QStringLiteral("1"),
                          QStringLiteral("--recursive"), QStringLiteral("--keep-tree"), QStringLiteral("--json")});
    QVERIFY(process.waitForStarted());
    const auto taken = [&] {
        return EventValues(JsonEvents(out), QStringLiteral("file-taken"), QStringLiteral("input"));
    };
    const auto finished = [&] {
        return EventValues(JsonEvents(out), QStringLiteral("task-finished"), QStringLiteral("input"));
    };
    QTRY_COMPARE_WITH_TIMEOUT(finished(), QStringList{watched + QStringLiteral("junk.avi")}, RunTimeoutMs);
    QCOMPARE(EventValues(JsonEvents(out), QStringLiteral("task-finished"), QStringLiteral("status")),
             QStringList{QStringLiteral("Failed")});
    QCOMPARE(EventValues(JsonEvents(out), QStringLiteral("task-skipped"), QStringLiteral("input")),
             QStringList{watched + QStringLiteral("done.avi")});

    // Copied in slowly, a piece every 400 ms: never taken while it grows.
    QFile source(staging + QStringLiteral("slow.avi"));
    QVERIFY(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    QFile slow(watched + QStringLiteral("deeper/slow.avi"));
    QVERIFY(slow.open(QIODevice::WriteOnly));
    constexpr int Pieces = 6;
    for (int piece = 0; piece < Pieces; ++piece) {
        slow.write(bytes.mid(piece * bytes.size() / Pieces,
                             (piece + 1) * bytes.size() / Pieces - piece * bytes.size() / Pieces));
        slow.flush();
        QTest::qWait(400);
        QCOMPARE(taken().size(), 1);
    }
    slow.close();
    QTRY_COMPARE_WITH_TIMEOUT(finished().size(), 2, RunTimeoutMs);
    QCOMPARE(taken(), (QStringList{watched + QStringLiteral("junk.avi"), watched + QStringLiteral("deeper/slow.avi")}));
    QCOMPARE(EventValues(JsonEvents(out), QStringLiteral("task-finished"), QStringLiteral("status")).last(),
             QStringLiteral("Complete"));
    QVERIFY(TestMedia::ProbeDuration(batch.outputFolder() + QStringLiteral("deeper/slow.mp4")) > 1.5);

    // Later looks take nothing again: neither the converted file nor the
    // one that failed and has not changed.
    QTest::qWait(2500);
    QCOMPARE(taken().size(), 2);

    // SIGTERM in the middle of a conversion: exit 0, nothing half-written.
    QVERIFY(QFile::copy(staging + QStringLiteral("long.avi"), watched + QStringLiteral("long.avi")));
    QTRY_VERIFY_WITH_TIMEOUT(taken().contains(watched + QStringLiteral("long.avi")) &&
                                 JsonEvents(out).last().value(QStringLiteral("event")) == QStringLiteral("progress"),
                             RunTimeoutMs);
    ::kill(pid_t(process.processId()), SIGTERM);
    QVERIFY(process.waitForFinished(RunTimeoutMs));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(TreeOf(batch.outputFolder()),
             (QStringList{QStringLiteral("deeper/slow.mp4"), QStringLiteral("done.mp4")}));
}

// A link dropped into a watched folder must not carry a file of a private
// folder into the output: links that lead out of the folder, to a file or
// to a folder, are passed over and told of once each; links within it are
// taken. --follow-links takes them all.
void TestBatchLibrary::watchedFolderKeepsToItself()
{
    BatchDir batch;
    QTemporaryDir media;
    QVERIFY(media.isValid());
    const QString privateFolder = media.path() + QStringLiteral("/private/");
    const QString watched = media.path() + QStringLiteral("/in/");
    QVERIFY(QDir().mkpath(privateFolder + QStringLiteral("films")));
    QVERIFY(QDir().mkpath(watched + QStringLiteral("sub")));
    QVERIFY(QFile::setPermissions(privateFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(TestMedia::MakeClip(privateFolder + QStringLiteral("secret.avi"), 0.5));
    QVERIFY(
        QFile::copy(privateFolder + QStringLiteral("secret.avi"), privateFolder + QStringLiteral("films/film.avi")));
    QVERIFY(QFile::copy(privateFolder + QStringLiteral("secret.avi"), watched + QStringLiteral("own.avi")));
    QVERIFY(QFile::copy(privateFolder + QStringLiteral("secret.avi"), watched + QStringLiteral("sub/inner.avi")));
    QVERIFY(QFile::link(privateFolder + QStringLiteral("secret.avi"), watched + QStringLiteral("secret.avi")));
    QVERIFY(QFile::link(privateFolder + QStringLiteral("films"), watched + QStringLiteral("films")));
    QVERIFY(QFile::link(watched + QStringLiteral("sub/inner.avi"), watched + QStringLiteral("alias.avi")));

    const auto watch = [&](const QStringList& more, const QString& output, int conversions) {
        QProcess process;
        QByteArray out;
        connect(&process, &QProcess::readyReadStandardOutput, this, [&] { out += process.readAllStandardOutput(); });
        batch.start(process, QStringList{QStringLiteral("--watch"), watched, QStringLiteral("--settle"),
                                         QStringLiteral("0"), QStringLiteral("--recursive"), QStringLiteral("--json"),
                                         QStringLiteral("--output"), output} +
                                 more);
        [&] {
            QVERIFY(process.waitForStarted());
            QTRY_COMPARE_WITH_TIMEOUT(
                EventValues(JsonEvents(out), QStringLiteral("task-finished"), QStringLiteral("status")),
                QStringList(conversions, QStringLiteral("Complete")), RunTimeoutMs);
            // Looks go on ten times a second; none tells of a link again.
            QTest::qWait(800);
        }();
        ::kill(pid_t(process.processId()), SIGTERM);
        process.waitForFinished(RunTimeoutMs);
        out += process.readAllStandardOutput();
        return JsonEvents(out);
    };

    const QString kept = media.path() + QStringLiteral("/kept/");
    QVERIFY(QDir().mkpath(kept));
    QList<QJsonObject> events = watch({}, kept, 3);
    QCOMPARE(EventValues(events, QStringLiteral("file-taken"), QStringLiteral("input")),
             (QStringList{watched + QStringLiteral("alias.avi"), watched + QStringLiteral("own.avi"),
                          watched + QStringLiteral("sub/inner.avi")}));
    QCOMPARE(EventValues(events, QStringLiteral("file-ignored"), QStringLiteral("input")),
             (QStringList{watched + QStringLiteral("secret.avi"), watched + QStringLiteral("films")}));
    QCOMPARE(EventValues(events, QStringLiteral("file-ignored"), QStringLiteral("reason")).value(0),
             QStringLiteral("a link that leads out of the watched folder; --follow-links takes such links"));
    QCOMPARE(TreeOf(kept),
             (QStringList{QStringLiteral("alias.mp4"), QStringLiteral("inner.mp4"), QStringLiteral("own.mp4")}));

    const QString all = media.path() + QStringLiteral("/all/");
    QVERIFY(QDir().mkpath(all));
    events = watch({QStringLiteral("--follow-links")}, all, 5);
    QCOMPARE(EventValues(events, QStringLiteral("file-ignored"), QStringLiteral("input")), QStringList());
    QCOMPARE(TreeOf(all),
             (QStringList{QStringLiteral("alias.mp4"), QStringLiteral("film.mp4"), QStringLiteral("inner.mp4"),
                          QStringLiteral("own.mp4"), QStringLiteral("secret.mp4")}));
}

QTEST_GUILESS_MAIN(TestBatchLibrary)
#include "tst_batchlibrary.moc"
