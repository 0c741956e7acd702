// One window per user: a later start hands its files to the window that
// runs and ends; a socket left by a copy that crashed is taken over; a
// window that does not answer costs the later start nothing.
#include "ProgramDir.h"
#include "TestMedia.h"
#include "WindowFixture.h"

#include "core/tasks/QueueFile.h"
#include "core/tasks/TaskQueue.h"
#include "gui/platform/SingleInstance.h"
#include "gui/window/TMainForm.h"
#include "gui/window/TaskAddQueue.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstring>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

QStringList SavedInputs(const QString& queueFile)
{
    QStringList inputs;
    for (const ltvItemData& task : ReadQueueFile(queueFile).tasks)
        inputs << task.FileName;
    return inputs;
}

// Leaves a socket file at `path` that nobody listens on, as a copy that was
// killed leaves its own.
bool LeaveStaleSocket(const QString& path)
{
    const int socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (socketFd < 0)
        return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    if (size_t(name.size()) >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const bool bound = ::bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    ::close(socketFd);
    return bound && QFile::exists(path);
}

// A folder as the name's folder must be: a folder, not a link, this
// user's, mode 0700.
bool IsPrivateFolder(const QString& path)
{
    struct stat status {
    };
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISDIR(status.st_mode) &&
           status.st_uid == ::geteuid() && (status.st_mode & 0777) == 0700;
}

// Somebody else's user id, for what another user would have made.
constexpr uid_t OtherUser = 65534;

// The window program in a program directory of its own, with the real
// adapter and a runtime folder of the test's, started as often as a test
// wants.
struct Program {
    ProgramDir dir;
    QTemporaryDir runtime;

    bool install()
    {
        const QString program = dir.programFile();
        return runtime.isValid() &&
               QFile(runtime.path()).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) &&
               dir.installAdapter() && QFile::copy(QStringLiteral(FW_BIN_DIR "/framewright"), program) &&
               QFile(program).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void start(QProcess& process, const QStringList& arguments, const QString& folder)
    {
        process.setWorkingDirectory(folder);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path() + QStringLiteral("config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dir.path() + QStringLiteral("data"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(dir.programFile(), arguments);
    }

    // The socket of a running window, once it serves one.
    bool serves() const
    {
        return !QDir(runtime.path()).entryList({QStringLiteral("framewright*")}, QDir::System | QDir::Files).isEmpty();
    }

    QStringList savedInputs() const { return SavedInputs(QueueFilePathFor(dir.preferencesFile())); }
};

bool Kill(QProcess& process)
{
    ::kill(pid_t(process.processId()), SIGKILL);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::CrashExit;
}

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void laterStartHandsItsFilesOver();
    void staleSocketIsTakenOver();
    void silentWindowLeavesTheStartItsOwn();
    void programHandsOverAndOutlivesACrash();
    void foreignNamesAreNeverFollowed_data();
    void foreignNamesAreNeverFollowed();
    void nameIsNeverInAFolderOthersCanWrite_data();
    void nameIsNeverInAFolderOthersCanWrite();
};

void TestSingleInstance::laterStartHandsItsFilesOver()
{
    WindowFixture w;
    QVERIFY(w.installArgsEncoder());
    QTemporaryDir runtime;
    const QString name = runtime.filePath(QStringLiteral("instance"));
    const QString first = w.dir.write(QStringLiteral("first.avi"), "x");
    const QString later = w.dir.write(QStringLiteral("elsewhere/later.avi"), "x");
    w.open();
    w.addTask(first);

    SingleInstance running(name);
    QSignalSpy runningAlone(&running, &SingleInstance::standsAlone);
    running.offer({});
    QTRY_COMPARE(runningAlone.count(), 1);
    QVERIFY(running.isServing());
    connect(&running, &SingleInstance::argumentsArrived, w.form.get(), &TMainForm::TakeStartArguments);

    // Named relative to the folder the later start was made in.
    SingleInstance second(name);
    QSignalSpy handedOver(&second, &SingleInstance::handedOver);
    QSignalSpy secondAlone(&second, &SingleInstance::standsAlone);
    second.offer(SingleInstance::AbsoluteArguments({QStringLiteral("later.avi")}, w.dir.path() + "elsewhere"));
    QTRY_COMPARE(handedOver.count(), 1);
    QCOMPARE(secondAlone.count(), 0);
    QVERIFY(!second.isServing());
    QTRY_COMPARE(w.form->addQueue().pending(), 0);
    QTRY_COMPARE(w.rows(), 2);
    QCOMPARE(w.form->tasks().at(1).FileName, later);

    w.form->close();
    QCOMPARE(SavedInputs(QueueFilePathFor(w.form->preferencesFile())), (QStringList{first, later}));
}

void TestSingleInstance::staleSocketIsTakenOver()
{
    QTemporaryDir runtime;
    const QString name = runtime.filePath(QStringLiteral("instance"));
    QVERIFY(LeaveStaleSocket(name));

    SingleInstance start(name);
    QSignalSpy alone(&start, &SingleInstance::standsAlone);
    start.offer({QStringLiteral("/a.avi")});
    QTRY_COMPARE(alone.count(), 1);
    QVERIFY(start.isServing());

    // It serves the next start in its turn.
    SingleInstance next(name);
    QSignalSpy arrived(&start, &SingleInstance::argumentsArrived);
    QSignalSpy handedOver(&next, &SingleInstance::handedOver);
    next.offer({QStringLiteral("/b.avi"), QStringLiteral("/c d.avi")});
    QTRY_COMPARE(handedOver.count(), 1);
    QCOMPARE(arrived.count(), 1);
    QCOMPARE(arrived.at(0).at(0).toStringList(), (QStringList{QStringLiteral("/b.avi"), QStringLiteral("/c d.avi")}));
}

void TestSingleInstance::silentWindowLeavesTheStartItsOwn()
{
    QTemporaryDir runtime;
    const QString name = runtime.filePath(QStringLiteral("instance"));
    // Takes the request and never answers.
    QLocalServer hung;
    QVERIFY(hung.listen(name));

    SingleInstance start(name);
    start.setAnswerTimeout(300);
    QSignalSpy alone(&start, &SingleInstance::standsAlone);
    QSignalSpy handedOver(&start, &SingleInstance::handedOver);
    start.offer({QStringLiteral("/a.avi")});
    QTRY_COMPARE(alone.count(), 1);
    QCOMPARE(handedOver.count(), 0);
    // The window that holds the name keeps it.
    QVERIFY(!start.isServing());
    QVERIFY(hung.isListening());
}

void TestSingleInstance::programHandsOverAndOutlivesACrash()
{
    Program program;
    QVERIFY(program.install());
    QStringList clips;
    for (const char* name : {"a.avi", "b.avi", "c.avi", "d.avi"}) {
        clips << program.dir.path() + QString::fromLatin1(name);
        QVERIFY(TestMedia::MakeClip(clips.last(), 1));
    }

    QProcess first;
    program.start(first, {clips.at(0)}, program.dir.path());
    QVERIFY(first.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(program.serves(), 30000);

    // From another folder, by a relative name: handed over, and this start ends.
    QProcess second;
    QVERIFY(QDir().mkpath(program.dir.path() + QStringLiteral("elsewhere")));
    program.start(second, {QStringLiteral("../b.avi")}, program.dir.path() + QStringLiteral("elsewhere"));
    QVERIFY(second.waitForFinished(30000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(program.savedInputs(), clips.mid(0, 2), 30000);

    // The crashed window's socket is left behind; the next start takes it
    // over and serves the one after.
    QVERIFY(Kill(first));
    QVERIFY(program.serves());
    QProcess third;
    program.start(third, {clips.at(2)}, program.dir.path());
    QVERIFY(third.waitForStarted(10000));
    QTRY_COMPARE_WITH_TIMEOUT(program.savedInputs(), clips.mid(0, 3), 30000);
    QProcess fourth;
    program.start(fourth, {clips.at(3)}, program.dir.path());
    QVERIFY(fourth.waitForFinished(30000));
    QCOMPARE(fourth.exitCode(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(program.savedInputs(), clips, 30000);
    QCOMPARE(third.state(), QProcess::Running);
    QVERIFY(Kill(third));
}

void TestSingleInstance::foreignNamesAreNeverFollowed_data()
{
    // What stands at the name, or what the name's folder is; and whether
    // the start then serves the name (only in a folder of its own).
    QTest::addColumn<QString>("plant");
    QTest::addColumn<bool>("serves");
    QTest::addRow("link to another server") << "link" << true;
    QTest::addRow("pipe") << "fifo" << true;
    QTest::addRow("plain file") << "file" << true;
    QTest::addRow("file of another user") << "other's file" << true;
    QTest::addRow("socket of another user") << "other's socket" << true;
    QTest::addRow("folder open to the group") << "group folder" << false;
    QTest::addRow("folder open to all") << "world folder" << false;
    QTest::addRow("folder of another user") << "other's folder" << false;
    QTest::addRow("folder is a link") << "linked folder" << false;
}

// Whoever could put something at the name (another user, in a shared or
// badly made runtime folder) must never receive this start's files nor
// keep it from opening its window.
void TestSingleInstance::foreignNamesAreNeverFollowed()
{
    QFETCH(QString, plant);
    QFETCH(bool, serves);
    if (plant.startsWith(QLatin1StringView("other's")) && ::geteuid() != 0)
        QSKIP("Needs root to make what another user owns");

    // Somebody else's server, listening in a folder of its own.
    QTemporaryDir elsewhere;
    const QString decoyName = elsewhere.filePath(QStringLiteral("decoy"));
    QLocalServer decoy;
    QTemporaryDir runtime;
    QString folder = runtime.path();
    const QByteArray name = QFile::encodeName(runtime.filePath(QStringLiteral("instance")));
    if (plant == QLatin1StringView("link")) {
        QVERIFY(decoy.listen(decoyName));
        QCOMPARE(::symlink(QFile::encodeName(decoyName).constData(), name.constData()), 0);
    } else if (plant == QLatin1StringView("fifo")) {
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    } else if (plant.endsWith(QLatin1StringView("file"))) {
        QFile file(QFile::decodeName(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("FWOK");
        file.close();
        if (plant.startsWith(QLatin1StringView("other's")))
            QCOMPARE(::chown(name.constData(), OtherUser, OtherUser), 0);
    } else if (plant == QLatin1StringView("other's socket")) {
        QVERIFY(decoy.listen(QFile::decodeName(name)));
        QCOMPARE(::chown(name.constData(), OtherUser, OtherUser), 0);
    } else if (plant == QLatin1StringView("linked folder")) {
        QVERIFY(decoy.listen(QFile::decodeName(name)));
        folder = elsewhere.filePath(QStringLiteral("runtime"));
        QCOMPARE(::symlink(QFile::encodeName(runtime.path()).constData(), QFile::encodeName(folder).constData()), 0);
    } else {
        // A server of the name in a folder others could have put it in.
        QVERIFY(decoy.listen(QFile::decodeName(name)));
        if (plant == QLatin1StringView("other's folder"))
            QCOMPARE(::chown(QFile::encodeName(folder).constData(), OtherUser, OtherUser), 0);
        else
            QCOMPARE(::chmod(QFile::encodeName(folder).constData(), plant.startsWith(u'g') ? 0770 : 0777), 0);
    }

    const QString instanceName = folder + QStringLiteral("/instance");
    SingleInstance start(instanceName);
    start.setAnswerTimeout(2000);
    QSignalSpy alone(&start, &SingleInstance::standsAlone);
    QSignalSpy handedOver(&start, &SingleInstance::handedOver);
    start.offer({QStringLiteral("/secret/a.avi")});
    QTRY_COMPARE(alone.count(), 1);
    QCOMPARE(handedOver.count(), 0);
    QVERIFY(!decoy.waitForNewConnection(200));
    QVERIFY(!decoy.hasPendingConnections());
    QCOMPARE(start.isServing(), serves);
    if (plant == QLatin1StringView("link"))
        QVERIFY(QFileInfo::exists(decoyName)); // the link's target is left alone
    if (!serves)
        return;

    // What was there is gone, not followed: the name is this start's
    // socket now, and serves the next start.
    QVERIFY(!QFileInfo(instanceName).isSymLink());
    SingleInstance next(instanceName);
    QSignalSpy arrived(&start, &SingleInstance::argumentsArrived);
    QSignalSpy nextHandedOver(&next, &SingleInstance::handedOver);
    next.offer({QStringLiteral("/b.avi")});
    QTRY_COMPARE(nextHandedOver.count(), 1);
    QCOMPARE(arrived.count(), 1);
}

void TestSingleInstance::nameIsNeverInAFolderOthersCanWrite_data()
{
    // Which folders another user has made first: the session's runtime
    // folder, the one Qt falls back to (runtime-<user> in the temporary
    // folder), and the program's own fallback (framewright-<uid> there).
    QTest::addColumn<int>("othersFolders");
    QTest::addRow("runtime folder open to others") << 0;
    QTest::addRow("runtime folder of another user") << 1;
    QTest::addRow("and Qt's fallback too") << 2;
    QTest::addRow("and the program's fallback too") << 3;
}

// A session whose runtime folder is not the user's alone gets no name there,
// and none in the shared temporary folder either; where no private folder
// can be had, no name at all, and every start opens its own window.
void TestSingleInstance::nameIsNeverInAFolderOthersCanWrite()
{
    QFETCH(int, othersFolders);
    if (othersFolders > 0 && ::geteuid() != 0)
        QSKIP("Needs root to make what another user owns");
    QTemporaryDir temporary;
    QTemporaryDir runtime;
    const QByteArray folder = QFile::encodeName(runtime.path());
    QCOMPARE(::chmod(folder.constData(), 0777), 0);
    const passwd* user = ::getpwuid(::geteuid());
    QVERIFY(user);
    const QStringList planted{runtime.path(),
                              temporary.filePath(QStringLiteral("runtime-") + QString::fromLocal8Bit(user->pw_name)),
                              temporary.filePath(QStringLiteral("framewright-%1").arg(::geteuid()))};
    for (int i = 0; i < othersFolders; ++i) {
        QVERIFY(QDir().mkpath(planted.at(i)));
        QCOMPARE(::chown(QFile::encodeName(planted.at(i)).constData(), OtherUser, OtherUser), 0);
    }
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray savedTemporary = qgetenv("TMPDIR");
    qputenv("XDG_RUNTIME_DIR", folder);
    qputenv("TMPDIR", QFile::encodeName(temporary.path()));
    const QString name = SingleInstance::ServerNameFor(QStringLiteral("/opt/copy/"), true);
    qputenv("XDG_RUNTIME_DIR", savedRuntime);
    qputenv("TMPDIR", savedTemporary);
    if (othersFolders == 3) {
        QCOMPARE(name, QString());
        SingleInstance start(name);
        QSignalSpy alone(&start, &SingleInstance::standsAlone);
        start.offer({QStringLiteral("/a.avi")});
        QTRY_COMPARE(alone.count(), 1);
        QVERIFY(!start.isServing());
        return;
    }
    // Elsewhere, or in the same folder only once it is closed to others.
    QVERIFY2(QDir::isAbsolutePath(name), qPrintable(name));
    QVERIFY2(IsPrivateFolder(QFileInfo(name).absolutePath()), qPrintable(name));
}

QTEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
