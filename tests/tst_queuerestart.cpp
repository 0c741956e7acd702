// The real program killed outright and started again: the task list it had
// saved comes back, before the files of the new command line.
#include "ProgramDir.h"
#include "TestMedia.h"

#include "core/tasks/QueueFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QtTest>

#include <csignal>

namespace {

// The window program in a copy of a program directory with the real adapter,
// its settings kept in the test's own folders.
struct Program {
    ProgramDir dir;
    QProcess process;

    bool install()
    {
        const QString program = dir.programFile();
        return dir.installAdapter() && QFile::copy(QStringLiteral(FW_BIN_DIR "/framewright"), program) &&
               QFile(program).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void start(const QStringList& arguments, const QString& folder = {})
    {
        process.setWorkingDirectory(folder);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path() + QStringLiteral("config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dir.path() + QStringLiteral("data"));
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(dir.programFile(), arguments);
    }

    // Ends the program as a power cut or the OOM killer would.
    bool kill()
    {
        ::kill(pid_t(process.processId()), SIGKILL);
        return process.waitForFinished(10000) && process.exitStatus() == QProcess::CrashExit;
    }

    QString queueFile() const { return QueueFilePathFor(dir.preferencesFile()); }

    // The inputs of the saved tasks, in order.
    QStringList savedInputs() const
    {
        QStringList inputs;
        for (const ltvItemData& task : ReadQueueFile(queueFile()).tasks)
            inputs << task.FileName;
        return inputs;
    }
};

} // namespace

class TestQueueRestart : public QObject
{
    Q_OBJECT

private slots:
    void queueSurvivesSigkill();
    void relativeNamesSurviveAnotherFolder();
};

void TestQueueRestart::queueSurvivesSigkill()
{
    Program program;
    QVERIFY(program.install());
    const QString first = program.dir.path() + QStringLiteral("first.avi");
    const QString second = program.dir.path() + QStringLiteral("second.avi");
    const QString third = program.dir.path() + QStringLiteral("third.avi");
    for (const QString& clip : {first, second, third})
        QVERIFY(TestMedia::MakeClip(clip, 1));

    program.start({first, second});
    QVERIFY(program.process.waitForStarted(10000));
    QTRY_COMPARE_WITH_TIMEOUT(program.savedInputs(), (QStringList{first, second}), 30000);
    QVERIFY(program.kill());

    // The first clip is gone by the next start; the second is both saved and
    // on the new command line, after the third.
    QVERIFY(QFile::remove(first));
    program.start({third, second});
    QVERIFY(program.process.waitForStarted(10000));
    QTRY_COMPARE_WITH_TIMEOUT(program.savedInputs(), (QStringList{second, third}), 30000);
    const QList<ltvItemData> tasks = ReadQueueFile(program.queueFile()).tasks;
    // Restored as the probe left it.
    QVERIFY(tasks.at(0).Duration.startsWith(QStringLiteral("00:00:01.")));
    QCOMPARE(tasks.at(0).Status, QStringLiteral("OK"));
    QVERIFY(program.kill());
}

// Files named relative to the folder the program was started from are found
// again when it is started from elsewhere, as from the desktop's menu.
void TestQueueRestart::relativeNamesSurviveAnotherFolder()
{
    Program program;
    QVERIFY(program.install());
    const QString there = program.dir.path() + QStringLiteral("there");
    const QString clip = there + QStringLiteral("/vids/a.avi");
    const QString later = program.dir.path() + QStringLiteral("later.avi");
    QVERIFY(QDir().mkpath(there + QStringLiteral("/vids")));
    QVERIFY(TestMedia::MakeClip(clip, 1));
    QVERIFY(TestMedia::MakeClip(later, 1));

    program.start({QStringLiteral("vids/a.avi")}, there);
    QVERIFY(program.process.waitForStarted(10000));
    QTRY_COMPARE_WITH_TIMEOUT(program.savedInputs(), QStringList{clip}, 30000);
    QVERIFY(program.kill());

    program.start({later}, program.dir.path());
    QVERIFY(program.process.waitForStarted(10000));
    QTRY_COMPARE_WITH_TIMEOUT(program.savedInputs(), (QStringList{clip, later}), 30000);
    QVERIFY(program.kill());
}

QTEST_GUILESS_MAIN(TestQueueRestart)
#include "tst_queuerestart.moc"
