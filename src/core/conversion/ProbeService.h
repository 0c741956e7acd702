#pragma once

#include "core/conversion/ProbeParse.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <memory>

// An encoder that says nothing for this long is taken to hang and is
// killed; the file is delivered with whatever it printed until then.
constexpr int ProbeSilenceLimitMs = 10000;

// Probes files with the encoder, several at once, without ever waiting on
// the thread that uses it: each encoder is a process driven by its signals
// and bounded by timers. Findings are handed out strictly in the order the
// files were queued, whichever probe ends first, so the task list can take
// them one after another as they come.
class ProbeService final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProbeService)

public:
    explicit ProbeService(const QString& encoderPath, QObject* parent = nullptr);
    // Kills the probes still running.
    ~ProbeService() override;

    // Queues files behind those already waiting.
    void enqueue(const QString& path);
    void enqueue(const QStringList& paths);

    // While paused no probe starts and nothing is delivered; the running
    // probes end, and their findings wait for the service to resume.
    void setPaused(bool paused);
    bool isPaused() const { return m_paused; }
    // Forgets every file not yet delivered and kills the running probes;
    // none of them is reported afterwards.
    void clear();
    // Files queued and not yet delivered, running ones included.
    qsizetype pending() const { return qsizetype(m_waiting.size() + m_begun.size()); }

    // How many encoders may run at once: the machine's cores, at least 2 and
    // at most 8, unless set (never below 1).
    void setMaxRunning(int count);
    int maxRunning() const { return m_maxRunning; }
    // Limits for the probes started afterwards.
    void setSilenceLimitMs(int milliseconds) { m_silenceLimitMs = milliseconds; }
    void setTimeLimitMs(int milliseconds) { m_timeLimitMs = milliseconds; }
    void setOutputLimit(qint64 bytes) { m_outputLimit = bytes; }

signals:
    // One file's findings, in queue order. An encoder that could not be
    // started counts as one that printed nothing: empty findings.
    void probed(const QString& path, const ProbeFindings& findings);
    // Nothing is waiting, running or undelivered any more.
    void drained();

private:
    struct Probe;

    void step();
    void startWaiting();
    void start(Probe& probe);
    void readOutput(Probe& probe);
    void end(Probe& probe);
    void settle(Probe& probe);
    void discard(Probe& probe);

    QString m_encoderPath;
    int m_maxRunning;
    int m_silenceLimitMs = ProbeSilenceLimitMs;
    int m_timeLimitMs;
    qint64 m_outputLimit;

    // Files not yet started, in queue order.
    std::deque<QString> m_waiting;
    // Probes started and not yet delivered, in queue order; all of them were
    // queued before any file still waiting.
    std::deque<std::unique_ptr<Probe>> m_begun;
    int m_running = 0;
    bool m_paused = false;
    // Something was delivered since the last drained().
    bool m_owesDrained = false;
    // Starting and delivering happen on a turn of the event loop of their
    // own, never inside a caller's enqueue() nor inside a process's signal,
    // so a slot may clear, pause or delete the service without pulling the
    // ground from under a running handler.
    QTimer m_turn;
};
