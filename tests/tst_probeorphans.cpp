// The window program killed outright while its encoders probe files that
// make them hang: no probe outlives the program.
#include "ProgramDir.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QtTest>

#include <csignal>
#include <sys/types.h>

namespace {

// An encoder that notes its process id and then hangs, as one stuck on a
// file it cannot make sense of; it keeps its process id through the exec.
const QByteArray HangingEncoder = "#!/bin/sh\n"
                                  "echo $$ >> \"$(dirname \"$0\")/probes\"\n"
                                  "exec sleep 300\n";

// Gone or dead and waiting only to be reaped.
bool Ended(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    // "pid (name) state ...": the state follows the name's closing parenthesis.
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 || line.mid(close + 2, 1) == "Z";
}

} // namespace

class TestProbeOrphans : public QObject
{
    Q_OBJECT

private slots:
    void probesEndWithTheProgram();
};

void TestProbeOrphans::probesEndWithTheProgram()
{
    ProgramDir dir;
    const QString program = dir.programFile();
    QVERIFY(!dir.installFakeEncoder(HangingEncoder).isEmpty());
    QVERIFY(QFile::copy(QStringLiteral(FW_BIN_DIR "/framewright"), program));
    QVERIFY(QFile(program).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QStringList files;
    for (const char* name : {"a.avi", "b.avi", "c.avi", "d.avi"})
        files << dir.write(QString::fromLatin1(name), "not really a video");

    QProcess window;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path() + QStringLiteral("config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dir.path() + QStringLiteral("data"));
    window.setProcessEnvironment(environment);
    window.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    window.start(program, files);
    QVERIFY(window.waitForStarted(10000));

    // At least two probes run at once on any machine.
    QList<qint64> probes;
    const auto readProbes = [&dir, &probes] {
        probes.clear();
        for (const QByteArray& line : dir.read(QStringLiteral("probes")).split('\n')) {
            if (!line.trimmed().isEmpty())
                probes << line.trimmed().toLongLong();
        }
        return probes.size() >= 2;
    };
    QTRY_VERIFY_WITH_TIMEOUT(readProbes(), 30000);
    for (const qint64 pid : probes)
        QVERIFY(!Ended(pid));

    ::kill(pid_t(window.processId()), SIGKILL);
    QVERIFY(window.waitForFinished(10000));

    const auto allEnded = [&probes] { return std::all_of(probes.cbegin(), probes.cend(), Ended); };
    const bool ended = QTest::qWaitFor(allEnded, 2000);
    // Whatever the verdict, nothing of the test is left running.
    for (const qint64 pid : probes) {
        if (!Ended(pid))
            ::kill(pid_t(pid), SIGKILL);
    }
    QVERIFY2(ended, "a probe outlived the program");
}

QTEST_GUILESS_MAIN(TestProbeOrphans)
#include "tst_probeorphans.moc"
