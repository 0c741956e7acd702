#pragma once

#include "core/conversion/ProbeParse.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

class QProcess;

#include <deque>
#include <memory>

// An encoder that says nothing for this long is taken to hang and is
// killed; the file is delivered with whatever it printed until then.
constexpr int ProbeSilenceLimitMs = 10000;
// The probe worker answers a file within this long, or is taken to hang on
// it: it is killed and replaced, and the file counts as unreadable.
constexpr int ProbeWorkerFileLimitMs = 10000;
// A worker with nothing to do for this long is let go; the next file
// starts another.
constexpr int ProbeWorkerIdleMs = 3000;

// Probes files with the encoder, several at once, without ever waiting on
// the thread that uses it: each encoder is a process driven by its signals
// and bounded by timers. Findings are handed out strictly in the order the
// files were queued, whichever probe ends first, so the task list can take
// them one after another as they come.
//
// Where the adapter has a probe worker (ProbeWorkerAnswer.h), the files go
// to that one process, which probes each in a few milliseconds where a run
// of ffmpeg takes a tenth of a second to start; it is started when files
// come and let go when none have come for a while. A worker that crashes or
// hangs on a file is replaced, and that file is delivered as unreadable
// (empty findings); the files after it go to the new worker. A file the
// worker does not take (a reader that is not allowed) and every file while
// the worker cannot be had are probed by a run of the encoder each, as
// without a worker.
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
    void setWorkerFileLimitMs(int milliseconds) { m_workerFileLimitMs = milliseconds; }
    void setWorkerIdleMs(int milliseconds) { m_workerIdleMs = milliseconds; }
    // Whether the probe worker is used where the adapter has one (on unless set).
    void setWorkerEnabled(bool enabled) { m_workerEnabled = enabled; }
    // The probe worker's process id, 0 while none runs.
    qint64 workerProcessId() const;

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
    void settleWith(Probe& probe, const ProbeFindings& findings);
    void discard(Probe& probe);

    bool workerUsable();
    void sendToWorker(Probe& probe);
    void startWorker();
    void readWorker();
    void workerAnswered(const QList<QByteArray>& lines);
    void workerEnded();
    void letWorkerGo(bool kill);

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

    enum class WorkerState { Off, Starting, Ready, Unavailable };
    bool m_workerEnabled = true;
    int m_workerFileLimitMs = ProbeWorkerFileLimitMs;
    int m_workerIdleMs = ProbeWorkerIdleMs;
    QProcess* m_worker = nullptr;
    WorkerState m_workerState = WorkerState::Off;
    // The probes sent to the worker and not yet answered, in order.
    std::deque<Probe*> m_sent;
    // The probes the worker left to a run of the encoder, not yet started.
    std::deque<Probe*> m_leftToEncoder;
    // The worker's output since its last whole line, and the lines of the
    // answer it is giving.
    QByteArray m_workerPartial;
    QList<QByteArray> m_answerLines;
    qint64 m_answerBytes = 0;
    QTimer m_workerFileLimit;
    QTimer m_workerIdle;

    // Starting and delivering happen on a turn of the event loop of their
    // own, never inside a caller's enqueue() nor inside a process's signal,
    // so a slot may clear, pause or delete the service without pulling the
    // ground from under a running handler.
    QTimer m_turn;
};
