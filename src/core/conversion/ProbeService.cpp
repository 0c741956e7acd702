#include "core/conversion/ProbeService.h"

#include "core/conversion/EncoderCommand.h"
#include "core/conversion/EncoderProcess.h"
#include "core/conversion/ProbeWorkerAnswer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QThread>

#include <utility>

struct ProbeService::Probe {
    QString path;
    // Set while the encoder runs; the service owns it.
    QProcess* process = nullptr;
    QTimer silence;
    QTimer deadline;
    // The output as chunks cut at their zero bytes, up to the output limit.
    QByteArray output;
    // Every byte the encoder printed, zero bytes and bytes past the limit included.
    qint64 printed = 0;
    bool ended = false;
    ProbeFindings findings;
};

namespace {

int DefaultMaxRunning()
{
    return qBound(2, QThread::idealThreadCount(), 8);
}

// Files in the worker's hands at once: enough to keep it busy while its
// answers are read, few enough that a crash sends little again.
constexpr std::size_t WorkerBacklog = 16;

// How long one turn of the event loop may spend handing out findings.
constexpr qint64 DeliveryTurnNs = 4'000'000;

// Whether the adapter has a probe worker: its file holds the worker's
// greeting. Looked at once for each version of the file.
bool HasProbeWorker(const QString& encoderPath)
{
    static QString checkedPath;
    static QDateTime checkedModified;
    static qint64 checkedSize = -1;
    static bool found = false;
    const QFileInfo info(encoderPath);
    if (encoderPath == checkedPath && info.lastModified() == checkedModified && info.size() == checkedSize)
        return found;
    QFile file(encoderPath);
    // An adapter is a few hundred kilobytes; anything far larger is no adapter.
    found = file.open(QIODevice::ReadOnly) && file.size() < 64 * 1024 * 1024 &&
            file.readAll().contains(ProbeWorkerGreeting);
    checkedPath = encoderPath;
    checkedModified = info.lastModified();
    checkedSize = info.size();
    return found;
}

// A process the service no longer wants is reaped without anyone waiting
// for it: the application takes it over, as the service may be on its way
// out, and it deletes itself once the system reports its end.
void Abandon(QProcess* process, QObject* service)
{
    QObject::disconnect(process, nullptr, service, nullptr);
    process->setParent(QCoreApplication::instance());
    if (process->state() == QProcess::NotRunning) {
        process->deleteLater();
        return;
    }
    QObject::connect(process, &QProcess::stateChanged, process, [process](QProcess::ProcessState state) {
        if (state == QProcess::NotRunning)
            process->deleteLater();
    });
}

} // namespace

ProbeService::ProbeService(const QString& encoderPath, QObject* parent)
    : QObject(parent), m_encoderPath(encoderPath), m_maxRunning(DefaultMaxRunning()), m_timeLimitMs(ProbeTimeLimitMs),
      m_outputLimit(ProbeOutputLimit)
{
    m_turn.setSingleShot(true);
    m_turn.setInterval(0);
    connect(&m_turn, &QTimer::timeout, this, &ProbeService::step);
    m_workerFileLimit.setSingleShot(true);
    connect(&m_workerFileLimit, &QTimer::timeout, this, [this] {
        if (m_worker)
            m_worker->kill();
    });
    m_workerIdle.setSingleShot(true);
    connect(&m_workerIdle, &QTimer::timeout, this, [this] {
        if (m_sent.empty())
            letWorkerGo(false);
    });
}

ProbeService::~ProbeService()
{
    // The worker, idle for a few seconds after each file, is nearly always
    // there when the service goes, often just before the program ends: it
    // is killed and reaped here (a matter of a millisecond) rather than
    // left to an application that may be gone before it.
    if (QProcess* worker = std::exchange(m_worker, nullptr)) {
        disconnect(worker, nullptr, this, nullptr);
        worker->kill();
        worker->waitForFinished(1000);
        delete worker;
    }
    for (const std::unique_ptr<Probe>& probe : m_begun)
        discard(*probe);
}

qint64 ProbeService::workerProcessId() const
{
    return m_worker ? m_worker->processId() : 0;
}

void ProbeService::enqueue(const QString& path)
{
    m_waiting.push_back(path);
    m_turn.start();
}

void ProbeService::enqueue(const QStringList& paths)
{
    m_waiting.insert(m_waiting.end(), paths.begin(), paths.end());
    if (!paths.isEmpty())
        m_turn.start();
}

void ProbeService::setPaused(bool paused)
{
    m_paused = paused;
    if (!paused)
        m_turn.start();
}

void ProbeService::clear()
{
    // The answers still to come would be for files no one wants now.
    if (!m_sent.empty())
        letWorkerGo(true);
    m_sent.clear();
    m_leftToEncoder.clear();
    for (const std::unique_ptr<Probe>& probe : m_begun)
        discard(*probe);
    m_begun.clear();
    m_waiting.clear();
    m_running = 0;
    m_owesDrained = false;
}

void ProbeService::setMaxRunning(int count)
{
    m_maxRunning = qMax(1, count);
    m_turn.start();
}

void ProbeService::step()
{
    if (m_paused)
        return;
    startWaiting();
    QElapsedTimer turn;
    turn.start();
    while (!m_begun.empty() && m_begun.front()->ended) {
        // The worker answers faster than a window adds rows: what is left
        // after a short while waits for the next turn, so the event loop
        // answers in between.
        if (turn.nsecsElapsed() >= DeliveryTurnNs) {
            m_turn.start();
            return;
        }
        const std::unique_ptr<Probe> probe = std::move(m_begun.front());
        m_begun.pop_front();
        m_owesDrained = true;
        // A slot may delete the service; nothing of it may be touched then.
        const QPointer<ProbeService> alive(this);
        emit probed(probe->path, probe->findings);
        if (!alive || m_paused)
            return;
    }
    if (m_owesDrained && pending() == 0) {
        m_owesDrained = false;
        // The next files try for a worker again.
        if (m_workerState == WorkerState::Unavailable)
            m_workerState = WorkerState::Off;
        emit drained();
    }
}

void ProbeService::startWaiting()
{
    while (m_running < m_maxRunning && !m_leftToEncoder.empty()) {
        Probe* probe = m_leftToEncoder.front();
        m_leftToEncoder.pop_front();
        start(*probe);
    }
    while (!m_waiting.empty()) {
        const bool viaWorker = workerUsable();
        if (viaWorker ? m_sent.size() >= WorkerBacklog : m_running >= m_maxRunning)
            break;
        m_begun.push_back(std::make_unique<Probe>());
        Probe& probe = *m_begun.back();
        probe.path = m_waiting.front();
        m_waiting.pop_front();
        if (viaWorker)
            sendToWorker(probe);
        else
            start(probe);
    }
}

bool ProbeService::workerUsable()
{
    if (!m_workerEnabled || m_workerState == WorkerState::Unavailable)
        return false;
    // An adapter taken away (or made unrunnable) meanwhile is no longer run,
    // as a worker or otherwise.
    if (!IsLaunchableEncoder(m_encoderPath)) {
        if (m_sent.empty())
            letWorkerGo(false);
        return false;
    }
    return m_workerState != WorkerState::Off || HasProbeWorker(m_encoderPath);
}

void ProbeService::sendToWorker(Probe& probe)
{
    if (!m_worker)
        startWorker();
    m_sent.push_back(&probe);
    m_workerIdle.stop();
    // A zero byte ends each path: no path can hold one.
    m_worker->write(QFile::encodeName(probe.path) + '\0');
    if (m_sent.size() == 1 && m_workerState == WorkerState::Ready)
        m_workerFileLimit.start(m_workerFileLimitMs);
}

void ProbeService::startWorker()
{
    auto* worker = new QProcess(this);
    m_worker = worker;
    m_workerState = WorkerState::Starting;
    m_workerPartial.clear();
    m_answerLines.clear();
    m_answerBytes = 0;
    ConfigureEncoderRun(*worker, m_encoderPath,
                        EncoderCommand{u' ' + QLatin1String(ProbeWorkerOption), {QLatin1String(ProbeWorkerOption)}});
    // The paths go in on its input; it says nothing on its error output that
    // the program reads.
    worker->setStandardInputFile(QString());
    worker->setProcessChannelMode(QProcess::SeparateChannels);
    worker->setStandardErrorFile(QProcess::nullDevice());
    connect(worker, &QProcess::readyReadStandardOutput, this, &ProbeService::readWorker);
    connect(worker, &QProcess::finished, this, [this, worker] {
        if (worker == m_worker) {
            readWorker();
            workerEnded();
        }
    });
    connect(worker, &QProcess::errorOccurred, this, [this, worker](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart && worker == m_worker)
            workerEnded();
    });
    // The greeting comes within a file's time too.
    m_workerFileLimit.start(m_workerFileLimitMs);
    worker->start();
}

void ProbeService::readWorker()
{
    QProcess* worker = m_worker;
    if (!worker)
        return;
    m_workerPartial += worker->readAllStandardOutput();
    qsizetype from = 0;
    for (qsizetype end; (end = m_workerPartial.indexOf('\n', from)) >= 0; from = end + 1) {
        const QByteArray line = m_workerPartial.mid(from, end - from);
        if (m_workerState == WorkerState::Starting) {
            // Whatever else speaks first is no worker of this program's.
            if (!line.startsWith(ProbeWorkerGreeting)) {
                m_workerState = WorkerState::Unavailable;
                worker->kill();
                return;
            }
            m_workerState = WorkerState::Ready;
            if (m_sent.empty()) {
                m_workerFileLimit.stop();
                m_workerIdle.start(m_workerIdleMs);
            } else {
                m_workerFileLimit.start(m_workerFileLimitMs);
            }
            continue;
        }
        if (m_sent.empty()) {
            worker->kill();
            return;
        }
        m_answerLines << line;
        m_answerBytes += line.size();
        if (IsProbeWorkerAnswerEnd(line)) {
            const QList<QByteArray> lines = std::move(m_answerLines);
            m_answerLines.clear();
            m_answerBytes = 0;
            workerAnswered(lines);
        }
    }
    m_workerPartial.remove(0, from);
    // A file must not fill the memory with its answer.
    if (m_answerBytes + m_workerPartial.size() > m_outputLimit)
        worker->kill();
}

void ProbeService::workerAnswered(const QList<QByteArray>& lines)
{
    Probe* probe = m_sent.front();
    m_sent.pop_front();
    const ProbeWorkerAnswer answer = ParseProbeWorkerAnswer(lines, probe->path);
    if (answer.outcome == ProbeWorkerAnswer::Outcome::UnknownKind)
        m_leftToEncoder.push_back(probe);
    else
        settleWith(*probe, answer.findings);
    if (m_sent.empty()) {
        m_workerFileLimit.stop();
        m_workerIdle.start(m_workerIdleMs);
    } else {
        m_workerFileLimit.start(m_workerFileLimitMs);
    }
    m_turn.start();
}

void ProbeService::workerEnded()
{
    QProcess* worker = m_worker;
    const bool greeted = m_workerState == WorkerState::Ready;
    m_worker = nullptr;
    m_workerFileLimit.stop();
    m_workerIdle.stop();
    m_workerPartial.clear();
    m_answerLines.clear();
    m_answerBytes = 0;
    // This runs inside one of the process's own signals.
    disconnect(worker, nullptr, this, nullptr);
    worker->deleteLater();
    std::deque<Probe*> sent;
    sent.swap(m_sent);
    if (!greeted) {
        // No worker to be had: each file it held is probed by a run of the
        // encoder, as are the next ones until the queue has drained.
        m_workerState = WorkerState::Unavailable;
        m_leftToEncoder.insert(m_leftToEncoder.end(), sent.begin(), sent.end());
    } else {
        m_workerState = WorkerState::Off;
        // The file it was on crashed it or held it past its time; the
        // others go to a new worker.
        if (!sent.empty()) {
            settleWith(*sent.front(), ProbeFindings());
            sent.pop_front();
        }
        for (Probe* probe : sent)
            sendToWorker(*probe);
    }
    m_turn.start();
}

void ProbeService::letWorkerGo(bool kill)
{
    QProcess* worker = m_worker;
    if (!worker)
        return;
    m_worker = nullptr;
    if (m_workerState != WorkerState::Unavailable)
        m_workerState = WorkerState::Off;
    m_workerFileLimit.stop();
    m_workerIdle.stop();
    m_workerPartial.clear();
    m_answerLines.clear();
    m_answerBytes = 0;
    Abandon(worker, this);
    // Without input an idle worker ends by itself.
    if (kill)
        worker->kill();
    else
        worker->closeWriteChannel();
}

void ProbeService::start(Probe& probe)
{
    if (!IsLaunchableEncoder(m_encoderPath)) {
        settle(probe);
        return;
    }
    auto* process = new QProcess(this);
    probe.process = process;
    ++m_running;
    ConfigureEncoderRun(*process, m_encoderPath, ProbeCommand(probe.path));
    connect(process, &QProcess::readyRead, this, [this, &probe] { readOutput(probe); });
    connect(process, &QProcess::finished, this, [this, &probe] {
        readOutput(probe);
        end(probe);
    });
    connect(process, &QProcess::errorOccurred, this, [this, &probe](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            end(probe);
    });
    for (QTimer* limit : {&probe.silence, &probe.deadline}) {
        limit->setSingleShot(true);
        connect(limit, &QTimer::timeout, process, &QProcess::kill);
    }
    probe.silence.start(m_silenceLimitMs);
    probe.deadline.start(m_timeLimitMs);
    process->start();
}

void ProbeService::readOutput(Probe& probe)
{
    // The encoder writes its report line by line, so the markers are looked
    // for in the output as a whole, kept up to the limit.
    QByteArray& kept = probe.output;
    const qint64 keep = m_outputLimit;
    const qint64 read = ReadEncoderChunks(*probe.process, [&kept, keep](const QByteArray& chunk) {
        kept.append(chunk.first(qBound<qsizetype>(0, keep - kept.size(), chunk.size())));
    });
    if (read == 0)
        return;
    probe.printed += read;
    probe.silence.start();
    // An encoder that never stops talking must not fill the memory.
    if (probe.printed >= m_outputLimit)
        probe.process->kill();
}

void ProbeService::end(Probe& probe)
{
    probe.silence.stop();
    probe.deadline.stop();
    // This runs inside one of the process's own signals.
    disconnect(probe.process, nullptr, this, nullptr);
    probe.process->deleteLater();
    probe.process = nullptr;
    --m_running;
    settle(probe);
}

void ProbeService::settle(Probe& probe)
{
    ProbeFindings findings = ParseProbeChunk(probe.output, probe.path);
    findings.facts = ParseProbeFacts(probe.output, probe.path);
    probe.output = QByteArray();
    settleWith(probe, findings);
}

void ProbeService::settleWith(Probe& probe, const ProbeFindings& findings)
{
    probe.findings = findings;
    probe.ended = true;
    m_turn.start();
}

void ProbeService::discard(Probe& probe)
{
    QProcess* process = probe.process;
    if (!process)
        return;
    probe.process = nullptr;
    // The process object outlives its probe until the system reports the
    // encoder's death.
    Abandon(process, this);
    process->kill();
}
