#pragma once

// What the benchmarks share: clips made with ffmpeg, a temporary program
// directory with the real adapter, a desktop that never opens a dialog, a
// meter of how long the window's event loop goes without a turn, and the
// printing of the figures. The direct side of each comparison runs ffmpeg
// and waits for it here on purpose: it is the yardstick, not the program.

#include "gui/platform/Desktop.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace Bench {

// Runs a program to its end; true when it exited normally with code 0, or
// whenever it ended if `mustSucceed` is false.
inline bool Run(const QString& program, const QStringList& arguments, bool mustSucceed = true)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForFinished(-1))
        return false;
    process.readAll();
    return !mustSucceed || (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0);
}

// A clip of MPEG-4 video and MP3 sound in AVI from ffmpeg's synthetic
// sources; `variant` changes the picture and the tone, so clips made with
// different variants differ in every byte that matters to a reader.
inline bool MakeClip(const QString& path, int seconds, const QString& size, int variant = 0)
{
    static const QStringList Pictures{QStringLiteral("testsrc"), QStringLiteral("testsrc2"),
                                      QStringLiteral("smptebars"), QStringLiteral("rgbtestsrc")};
    const QString length = QString::number(seconds);
    return Run(QStringLiteral("ffmpeg"),
               {QStringLiteral("-nostdin"),
                QStringLiteral("-y"),
                QStringLiteral("-loglevel"),
                QStringLiteral("error"),
                QStringLiteral("-f"),
                QStringLiteral("lavfi"),
                QStringLiteral("-i"),
                Pictures.at(variant % Pictures.size()) + QStringLiteral("=size=") + size +
                    QStringLiteral(":rate=25:duration=") + length,
                QStringLiteral("-f"),
                QStringLiteral("lavfi"),
                QStringLiteral("-i"),
                QStringLiteral("sine=frequency=%1:sample_rate=44100:duration=").arg(440 + 110 * variant) + length,
                QStringLiteral("-c:v"),
                QStringLiteral("mpeg4"),
                QStringLiteral("-q:v"),
                QStringLiteral("4"),
                QStringLiteral("-c:a"),
                QStringLiteral("libmp3lame"),
                QStringLiteral("-shortest"),
                path});
}

inline bool CopyFile(const QString& from, const QString& to)
{
    QFile::remove(to);
    return QFile::copy(from, to);
}

// A temporary installation in `programDirectory` (ending in '/'): the
// build's adapter and shipped profiles.
inline bool Install(const QString& programDirectory)
{
    const QString bin = QStringLiteral(FW_BIN_DIR "/");
    for (const QString& program : {QStringLiteral("wmaspi.dll"), QStringLiteral("framewright-batch")}) {
        if (!CopyFile(bin + program, programDirectory + program))
            return false;
        QFile(programDirectory + program).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QDir().mkpath(programDirectory + QStringLiteral("Profiles"));
    const QDir profiles(bin + QStringLiteral("Profiles"));
    for (const QString& name : profiles.entryList({QStringLiteral("*.apf")}, QDir::Files)) {
        if (!CopyFile(profiles.filePath(name), programDirectory + QStringLiteral("Profiles/") + name))
            return false;
    }
    return true;
}

// Answers every question with OK, the folder picker from `nextFolders`,
// and never leaves the process. Installed for its lifetime.
class SilentDesktop final : public Desktop
{
    Q_DISABLE_COPY_MOVE(SilentDesktop)

public:
    SilentDesktop() { Desktop::setCurrent(this); }
    ~SilentDesktop() override { Desktop::setCurrent(nullptr); }

    QMessageBox::StandardButton message(QWidget*, Icon, const QString&, const QString&,
                                        QMessageBox::StandardButtons) override
    {
        return QMessageBox::Ok;
    }
    bool openUrl(const QUrl&) override { return true; }
    bool browseForFolder(QWidget*, const QString&, QString* folder) override
    {
        if (nextFolders.isEmpty())
            return false;
        *folder = nextFolders.takeFirst();
        return true;
    }
    QStringList openFileNames(QWidget*, const QString&) override { return {}; }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    void balloonTip(QWidget*, int, const QString&, const QString&) override {}
    void powerOff() override {}

    QStringList nextFolders;
};

// The longest time the event loop of the calling thread went without a turn
// while the meter ran, measured two ways:
// - a ping: another thread posts a call to this thread, waits until it has
//   been handled, and posts the next about a millisecond later; the longest
//   time from posting to handling is the longest a user's click would have
//   waited. It costs next to nothing, so it can run during timed work.
// - a heartbeat (optional): a 0-ms timer, the longest time between two of
//   its turns. It never lets the loop sleep, so it keeps a core busy and
//   slows whatever shares the machine: keep it out of timed rounds.
// Make one meter per measurement: calls still on their way when it is
// destroyed are dropped with it.
class StallMeter final
{
    Q_DISABLE_COPY_MOVE(StallMeter)

public:
    explicit StallMeter(bool heartbeat = false) : m_withHeartbeat(heartbeat)
    {
        m_heartbeat.setInterval(0);
        QObject::connect(&m_heartbeat, &QTimer::timeout, &m_receiver, [this] {
            m_longestGapNs = std::max(m_longestGapNs, m_sinceTurn.nsecsElapsed());
            m_sinceTurn.start();
        });
    }
    ~StallMeter() { stop(); }

    void start()
    {
        m_running = true;
        if (m_withHeartbeat) {
            m_sinceTurn.start();
            m_heartbeat.start();
        }
        m_pinger = std::thread([this] { ping(); });
    }
    void stop()
    {
        m_running = false;
        m_heartbeat.stop();
        m_stopping = true;
        if (m_pinger.joinable())
            m_pinger.join();
    }

    double longestPingMs() const { return double(m_longestPingNs) / 1e6; }
    // -1 without a heartbeat.
    double longestHeartbeatMs() const { return m_withHeartbeat ? double(m_longestGapNs) / 1e6 : -1.0; }
    double longestMs() const { return std::max(longestPingMs(), longestHeartbeatMs()); }

private:
    using Clock = std::chrono::steady_clock;

    void ping()
    {
        while (!m_stopping) {
            if (!m_inFlight.exchange(true)) {
                const Clock::time_point sent = Clock::now();
                QMetaObject::invokeMethod(
                    &m_receiver,
                    [this, sent] {
                        if (m_running) {
                            const qint64 waited =
                                std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - sent).count();
                            m_longestPingNs = std::max(m_longestPingNs, waited);
                        }
                        m_inFlight = false;
                    },
                    Qt::QueuedConnection);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    const bool m_withHeartbeat;
    QObject m_receiver;
    QTimer m_heartbeat;
    QElapsedTimer m_sinceTurn;
    std::thread m_pinger;
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_inFlight{false};
    // Read and written on the measured thread only.
    bool m_running = false;
    qint64 m_longestPingNs = 0;
    qint64 m_longestGapNs = 0;
};

// Runs the event loop until something calls QCoreApplication::quit() or
// `limitMs` has passed; false on the latter, so that a run whose end never
// comes is reported instead of hanging the bench.
inline bool RunLoop(int limitMs)
{
    bool late = false;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [&late] {
        late = true;
        QCoreApplication::quit();
    });
    limit.start(limitMs);
    QCoreApplication::exec();
    return !late;
}

// Ends the event loop once the handler that calls this has returned.
inline void QuitSoon()
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

inline double Seconds(qint64 ms)
{
    return double(ms) / 1000.0;
}

inline QString Texts(const QList<double>& values, int decimals)
{
    QStringList texts;
    for (double value : values)
        texts << QString::number(value, 'f', decimals);
    return texts.join(QStringLiteral(", "));
}

inline QList<double> InSeconds(const QList<qint64>& ms)
{
    QList<double> seconds;
    for (qint64 value : ms)
        seconds << Seconds(value);
    return seconds;
}

template <typename T> T Best(const QList<T>& values)
{
    return values.isEmpty() ? T() : *std::min_element(values.begin(), values.end());
}

// The ratio of two sides that took turns, round by round: the median of
// each round's ratio. On a machine whose speed drifts (other programs, the
// clock), a round's two sides meet the same conditions, so their ratio
// holds where the best of each side alone would compare two lucky extremes
// of different moments. Pairs that do not both hold a time are left out.
inline double PairedRatio(const QList<qint64>& a, const QList<qint64>& b, QList<double>* rounds = nullptr)
{
    QList<double> ratios;
    for (qsizetype i = 0; i < qMin(a.size(), b.size()); ++i) {
        if (a.at(i) > 0 && b.at(i) > 0)
            ratios << double(a.at(i)) / double(b.at(i));
    }
    if (rounds)
        *rounds = ratios;
    if (ratios.isEmpty())
        return 0;
    std::sort(ratios.begin(), ratios.end());
    const qsizetype middle = ratios.size() / 2;
    return ratios.size() % 2 ? ratios.at(middle) : (ratios.at(middle - 1) + ratios.at(middle)) / 2;
}

template <typename T> T Worst(const QList<T>& values)
{
    return values.isEmpty() ? T() : *std::max_element(values.begin(), values.end());
}

// How many goals the bench has missed so far.
inline int& MissedGoals()
{
    static int missed = 0;
    return missed;
}

// One line of a table: what, the figure, the goal and whether it was met
// (nothing printed when there is no goal), and the rounds behind the figure.
// A missed goal is counted, and Verdict() turns the count into the exit
// status.
inline void Line(const QString& label, const QString& figure, const QString& goal = {}, bool met = true,
                 const QString& detail = {})
{
    if (!goal.isEmpty() && !met)
        ++MissedGoals();
    const QString verdict = goal.isEmpty() ? QString() : met ? QStringLiteral("ok") : QStringLiteral("MISSED");
    std::printf("  %-34s %12s  %-10s %-6s %s\n", qPrintable(label), qPrintable(figure), qPrintable(goal),
                qPrintable(verdict), qPrintable(detail.isEmpty() ? QString() : u'(' + detail + u')'));
}

inline void Heading(const QString& text)
{
    std::printf("\n%s\n  %-34s %12s  %-10s %-6s %s\n", qPrintable(text), "", "figure", "goal", "", "rounds, notes");
}

inline QString SecondsText(qint64 ms)
{
    return QString::number(Seconds(ms), 'f', 3) + QStringLiteral(" s");
}

inline QString MsText(double ms)
{
    return ms < 0 ? QStringLiteral("-") : QString::number(ms, 'f', 1) + QStringLiteral(" ms");
}

// The bench's exit status: 0 when every goal was met; otherwise the count
// of missed goals is printed and the status is 1, so that a script (or a
// person reading only the status) cannot take a miss for a pass.
inline int Verdict()
{
    if (MissedGoals() == 0) {
        std::printf("\nevery goal met\n");
        return 0;
    }
    std::printf("\nMISSED: %d goal%s\n", MissedGoals(), MissedGoals() == 1 ? "" : "s");
    return 1;
}

} // namespace Bench
