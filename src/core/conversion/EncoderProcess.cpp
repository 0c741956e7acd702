#include "core/conversion/EncoderProcess.h"

#include "RunPlan.h"

#include <QFile>
#include <QFileInfo>

#include <functional>

#ifdef Q_OS_UNIX
#include "HeldFolder.h"

#include <csignal>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>
#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif
#endif

namespace {

// Time the encoder gets to end by itself after a stop request; the adapter
// needs less than that to let ffmpeg close and remove its unfinished file.
constexpr int StopGraceMs = 3000;

} // namespace

bool IsLaunchableEncoder(const QString& encoderPath)
{
    const QFileInfo info(encoderPath);
    return info.isFile() && info.isExecutable();
}

void ConfigureEncoderRun(QProcess& process, const QString& encoderPath, const EncoderCommand& command)
{
    process.setProgram(encoderPath);
    process.setArguments(command.arguments);
    process.setProcessChannelMode(QProcess::MergedChannels);
    // The encoder never reads from the program; a closed input keeps it from
    // waiting for an answer no one will give.
    process.setStandardInputFile(QProcess::nullDevice());
#ifdef Q_OS_UNIX
    // A group of its own, so that a pause reaches every process of the run
    // and nothing else. Out of the program's group, the encoder no longer
    // hears a Ctrl-C meant for the program; on Linux it is told to end
    // whenever the program ends, however that happens, so that it never
    // goes on converting or probing for nobody (and removes its unfinished
    // file).
    const pid_t program = ::getpid();
    process.setChildProcessModifier([program] {
        ::setpgid(0, 0);
#ifdef Q_OS_LINUX
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The program may have ended before the request was made.
        if (::getppid() != program)
            ::_exit(127);
#else
        Q_UNUSED(program);
#endif
    });
#endif
}

qint64 ReadEncoderChunks(QIODevice& device, const std::function<void(const QByteArray&)>& deliver)
{
    char buffer[EncoderProcess::MaxChunk];
    qint64 total = 0;
    for (;;) {
        const qint64 length = device.read(buffer, EncoderProcess::MaxChunk);
        if (length <= 0)
            return total;
        total += length;
        deliver(QByteArray(buffer, qsizetype(qstrnlen(buffer, size_t(length)))));
    }
}

EncoderProcess::EncoderProcess(QObject* parent) : QObject(parent)
{
    m_killTimer.setSingleShot(true);
    m_killTimer.setInterval(StopGraceMs);
    connect(&m_killTimer, &QTimer::timeout, this, &EncoderProcess::killIfStillRunning);
    connect(&m_process, &QProcess::readyRead, this, &EncoderProcess::readChunks);
    connect(&m_process, &QProcess::started, this, &EncoderProcess::onStarted);
    connect(&m_process, &QProcess::errorOccurred, this, &EncoderProcess::onErrorOccurred);
    connect(&m_process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            &EncoderProcess::onProcessFinished);
}

EncoderProcess::~EncoderProcess()
{
    if (!m_running)
        return;
    // Nobody listens any more and nobody waits for a polite end: the encoder
    // is killed (ffmpeg dies with it) and its unfinished output removed here.
    m_process.disconnect(this);
    m_process.kill();
    // A paused run's other processes would stay stopped for good.
    resume();
    removeUnfinishedOutput();
}

bool EncoderProcess::start(const QString& encoderPath, const EncoderCommand& command)
{
    if (m_running || !IsLaunchableEncoder(encoderPath))
        return false;
    ConfigureEncoderRun(m_process, encoderPath, command);
    m_running = true;
    m_killed = false;
    m_unfinishedOutput.clear();
    // A convert command line ends in its output, after the input; a probe
    // names only its input.
    const QStringList& arguments = command.arguments;
    const qsizetype input = arguments.indexOf(QStringLiteral("-i"));
    m_output = input >= 0 && input + 2 < arguments.size() ? arguments.last() : QString();
    m_paused = false;
    m_process.start();
    return true;
}

bool EncoderProcess::pause()
{
#ifdef Q_OS_UNIX
    const qint64 pid = m_process.processId();
    if (!m_running || m_paused || pid <= 0 || ::kill(-pid_t(pid), SIGSTOP) != 0)
        return false;
    m_paused = true;
    return true;
#else
    return false;
#endif
}

bool EncoderProcess::resume()
{
#ifdef Q_OS_UNIX
    if (!m_paused)
        return false;
    m_paused = false;
    const qint64 pid = m_process.processId();
    return pid > 0 && ::kill(-pid_t(pid), SIGCONT) == 0;
#else
    return false;
#endif
}

void EncoderProcess::onStarted()
{
    if (!m_output.isEmpty()) {
        m_unfinishedOutput = QFile::decodeName(QByteArray::fromStdString(
            wmaspi::TemporaryPathFor(QFile::encodeName(m_output).toStdString(), long(m_process.processId()))));
    }
}

void EncoderProcess::onErrorOccurred(QProcess::ProcessError error)
{
    if (error != QProcess::FailedToStart || !m_running)
        return;
    // QProcess may report this from inside start() and is still cleaning up
    // when it does; the run counts as going on until the report has left,
    // so nobody can start the next one on a process in that state.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_killTimer.stop();
            m_running = false;
            emit failedToStart();
        },
        Qt::QueuedConnection);
}

void EncoderProcess::stop()
{
    if (!m_running || m_killTimer.isActive())
        return;
    resume();
    m_process.terminate();
    m_killTimer.start();
}

void EncoderProcess::readChunks()
{
    ReadEncoderChunks(m_process, [this](const QByteArray& chunk) { emit chunkRead(chunk); });
}

void EncoderProcess::onProcessFinished(int exitCode, QProcess::ExitStatus status)
{
    if (!m_running)
        return;
    readChunks();
    m_killTimer.stop();
    m_running = false;
    m_paused = false;
    // An adapter that died by a signal, whoever sent it, had no chance to
    // remove its unfinished output; one that ended by itself has done so.
    if (m_killed || status == QProcess::CrashExit)
        removeUnfinishedOutput();
    emit finished(exitCode, status == QProcess::CrashExit);
}

void EncoderProcess::killIfStillRunning()
{
    if (!m_running)
        return;
    m_killed = true;
    m_process.kill();
}

void EncoderProcess::removeUnfinishedOutput()
{
    if (m_unfinishedOutput.isEmpty())
        return;
#ifdef Q_OS_UNIX
    // Removed from the folder that the output's path leads to without a
    // link, as the adapter made it there: a folder swapped for a link since
    // holds nothing of this run's.
    const std::string path = QFile::encodeName(m_unfinishedOutput).toStdString();
    const int folder = wmaspi::OpenFolderWithoutLinks(wmaspi::FolderPartOf(path));
    if (folder >= 0) {
        unlinkat(folder, wmaspi::NamePartOf(path).c_str(), 0);
        close(folder);
    }
#else
    QFile::remove(m_unfinishedOutput);
#endif
}
