#include "core/conversion/ProbeService.h"

#include "core/conversion/EncoderCommand.h"
#include "core/conversion/EncoderProcess.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QThread>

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

} // namespace

ProbeService::ProbeService(const QString& encoderPath, QObject* parent)
    : QObject(parent), m_encoderPath(encoderPath), m_maxRunning(DefaultMaxRunning()), m_timeLimitMs(ProbeTimeLimitMs),
      m_outputLimit(ProbeOutputLimit)
{
    m_turn.setSingleShot(true);
    m_turn.setInterval(0);
    connect(&m_turn, &QTimer::timeout, this, &ProbeService::step);
}

ProbeService::~ProbeService()
{
    for (const std::unique_ptr<Probe>& probe : m_begun)
        discard(*probe);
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
    while (!m_begun.empty() && m_begun.front()->ended) {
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
        emit drained();
    }
}

void ProbeService::startWaiting()
{
    while (m_running < m_maxRunning && !m_waiting.empty()) {
        m_begun.push_back(std::make_unique<Probe>());
        Probe& probe = *m_begun.back();
        probe.path = m_waiting.front();
        m_waiting.pop_front();
        start(probe);
    }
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
    probe.findings = ParseProbeChunk(probe.output, probe.path);
    probe.findings.facts = ParseProbeFacts(probe.output, probe.path);
    probe.output = QByteArray();
    probe.ended = true;
    m_turn.start();
}

void ProbeService::discard(Probe& probe)
{
    QProcess* process = probe.process;
    if (!process)
        return;
    probe.process = nullptr;
    disconnect(process, nullptr, this, nullptr);
    // The process object outlives its probe until the system reports the
    // encoder's death, so the encoder is reaped without anyone waiting for
    // it here; the application takes it over, as the service may be on its
    // way out.
    process->setParent(QCoreApplication::instance());
    connect(process, &QProcess::stateChanged, process, [process](QProcess::ProcessState state) {
        if (state == QProcess::NotRunning)
            process->deleteLater();
    });
    process->kill();
}
