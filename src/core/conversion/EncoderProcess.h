#pragma once

#include "core/conversion/EncoderCommand.h"

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QTimer>

#include <functional>

// One run of the encoder at a time, read as the encoder contract says:
// standard output and error merged into one stream, read in chunks of at
// most MaxChunk bytes, each chunk looked at by itself. The batch driver
// uses it without ever blocking the window.
class EncoderProcess final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EncoderProcess)

public:
    static constexpr int MaxChunk = 4095;

    explicit EncoderProcess(QObject* parent = nullptr);
    ~EncoderProcess() override;

    // Launches the encoder with the command's argument list and returns at
    // once, without waiting for the launch to succeed. False, and no signal
    // follows, when the encoder is no executable file or a run is still
    // going on. A run that is launched ends with exactly one signal:
    // `finished`, or `failedToStart` when the system could not run the file
    // after all (a bad interpreter line, an exec error).
    bool start(const QString& encoderPath, const EncoderCommand& command);
    // Asks the encoder to end (so it can remove a half-written output) and
    // kills it when it has not ended 3 s later. An encoder that dies by a
    // signal, this kill or anyone else's, had no chance to remove its
    // unfinished output, so that file is removed here.
    // Nothing happens when no run is going on.
    // While paused, the run is resumed first so that it can act on the
    // request.
    void stop();
    bool isRunning() const { return m_running; }

    // Suspends the run and everything it started, and lets it go on again.
    // Each run is the leader of a process group of its own, which ffmpeg
    // under the adapter joins by being forked from it; the whole group is
    // stopped (SIGSTOP) and continued (SIGCONT) at once by the system, so
    // no process of the run can miss the pause or keep running through it.
    // False when no run is going on, when it is paused already (pause) or
    // not paused (resume), or on a system without these signals.
    bool pause();
    bool resume();
    bool isPaused() const { return m_paused; }

signals:
    // Each read of at most MaxChunk bytes, cut at its first zero byte.
    void chunkRead(const QByteArray& chunk);
    // Once per started run, after its last chunk. `crashed` is true when the
    // encoder did not end on its own (it was killed or died by a signal).
    void finished(int exitCode, bool crashed);
    // Once per run that never got going; no chunk and no `finished` follow.
    // It always arrives after start() has returned, so the receiver may
    // start the next run from it.
    void failedToStart();

private:
    void readChunks();
    void onStarted();
    void onErrorOccurred(QProcess::ProcessError error);
    void onProcessFinished(int exitCode, QProcess::ExitStatus status);
    void killIfStillRunning();
    void removeUnfinishedOutput();

    QProcess m_process;
    QTimer m_killTimer;
    bool m_running = false;
    bool m_killed = false;
    bool m_paused = false;
    // The output named by a convert command line; empty for a probe.
    QString m_output;
    // The file the encoder writes while it converts, named as the adapter
    // names it after its own process id, which is known once the process
    // has started; empty before that and when the run has no output.
    QString m_unfinishedOutput;
};

// A probe's report is a few kilobytes and takes well under a second for a
// local file; an encoder that goes on far longer is taken to hang.
constexpr int ProbeTimeLimitMs = 60000;
constexpr qint64 ProbeOutputLimit = 1024 * 1024;

// The launch and read rules that every encoder run follows, a probe as much
// as a conversion.
// True when the encoder is a file that can be run.
bool IsLaunchableEncoder(const QString& encoderPath);
// Sets up one run: the command's arguments without any shell, standard
// output and error merged, no input; the run leads a process group of its
// own and, on Linux, is told to end when the program ends.
void ConfigureEncoderRun(QProcess& process, const QString& encoderPath, const EncoderCommand& command);
// Reads everything buffered so far, at most EncoderProcess::MaxChunk bytes
// per read; each read is one chunk, which ends at its first zero byte.
// Returns the number of bytes read, zero bytes included.
qint64 ReadEncoderChunks(QIODevice& device, const std::function<void(const QByteArray&)>& deliver);
