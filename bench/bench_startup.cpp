// How soon the window shows, against an empty Qt window of the same size:
// each round starts, in turn, the real program (a copy of the build's
// program directory, its own home and XDG folders, the offscreen platform)
// and a program that shows nothing but an empty window of the main
// window's size and links the same Qt modules (helpers/EmptyWindow.cpp).
// Both get a small library preloaded (helpers/FirstPaint.cpp) that notes
// the moment the first window has been painted whole and then closes it,
// so each start is timed from the process's start to its first picture,
// and to its end. The program starts twice a round: with no saved state
// (a first start) and with a typical one (the preferences and a task list
// of real clips saved by an earlier session).
//
// Usage: bench_startup [rounds] [program directory]
// The program directory (default: the build's) is the one copied, so that
// two builds can be compared on the same machine.
#include "BenchSupport.h"

#include "WindowLookup.h"
#include "gui/window/TMainForm.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <chrono>
#include <cstdlib>

using namespace Bench;

namespace {

// A start that takes this long has hung.
constexpr int StartLimitMs = 60000;
// The window's first picture within this many times the empty window's.
constexpr double RatioGoal = 1.5;
constexpr int SavedTasks = 20;
constexpr int DistinctClips = 4;

qint64 MonotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct Timing {
    qint64 paintNs = -1; // from the process's start to its first picture
    qint64 exitNs = -1;  // ... to its end
};

// Where a started program lives and keeps its files.
class Scratch
{
public:
    bool prepare(const QString& root, const QString& binFolder)
    {
        m_root = root + u'/';
        for (const char* folder : {"home", "config", "data", "cache", "runtime", "program"}) {
            if (!QDir().mkpath(m_root + QLatin1StringView(folder)))
                return false;
        }
        QFile(m_root + QStringLiteral("runtime"))
            .setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The build's program directory: the program, the adapter, the
        // profiles and the help, nothing a session saved there.
        const QString bin = binFolder + u'/';
        if (!Install(programDirectory()) || !CopyFile(bin + QStringLiteral("framewright"), programFile()))
            return false;
        QFile(programFile()).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        for (const QString& name : QDir(bin).entryList({QStringLiteral("*.html")}, QDir::Files))
            CopyFile(bin + name, programDirectory() + name);
        m_installed = QDir(programDirectory()).entryList(QDir::Files);
        return true;
    }

    QString programDirectory() const { return m_root + QStringLiteral("program/"); }
    QString programFile() const { return programDirectory() + QStringLiteral("framewright"); }
    QString paintFile() const { return m_root + QStringLiteral("painted"); }

    // The files a session saved beside the program, kept to be put back.
    void keepSavedState()
    {
        m_saved.clear();
        const QDir folder(programDirectory());
        for (const QString& name : folder.entryList(QDir::Files)) {
            if (!m_installed.contains(name)) {
                QFile file(folder.filePath(name));
                if (file.open(QIODevice::ReadOnly))
                    m_saved.insert(name, file.readAll());
            }
        }
    }
    // Nothing saved (`typical` false) or what keepSavedState() kept.
    void setState(bool typical) const
    {
        const QDir folder(programDirectory());
        for (const QString& name : folder.entryList(QDir::Files)) {
            if (!m_installed.contains(name))
                QFile::remove(folder.filePath(name));
        }
        if (!typical)
            return;
        for (auto it = m_saved.begin(); it != m_saved.end(); ++it) {
            QFile file(folder.filePath(it.key()));
            if (file.open(QIODevice::WriteOnly))
                file.write(it.value());
        }
    }
    qsizetype savedFiles() const { return m_saved.size(); }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), m_root + QStringLiteral("home"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_root + QStringLiteral("config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_root + QStringLiteral("data"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_root + QStringLiteral("cache"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_root + QStringLiteral("runtime"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(FW_BENCH_DIR "/bench_firstpaint.so"));
        environment.insert(QStringLiteral("FW_FIRST_PAINT_FILE"), paintFile());
        return environment;
    }

private:
    QString m_root;
    QStringList m_installed;
    QHash<QString, QByteArray> m_saved;
};

// Starts `program`, which the preloaded library closes after its first
// picture; -1 in a figure it did not reach.
Timing Time(const Scratch& scratch, const QString& program)
{
    Timing timing;
    QFile::remove(scratch.paintFile());
    QProcess process;
    process.setProcessEnvironment(scratch.environment());
    process.setWorkingDirectory(scratch.programDirectory());
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardInputFile(QProcess::nullDevice());
    const qint64 started = MonotonicNs();
    process.start(program, {});
    const bool ended = process.waitForFinished(StartLimitMs);
    const qint64 ending = MonotonicNs();
    if (!ended) {
        process.kill();
        process.waitForFinished(-1);
        return timing;
    }
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        timing.exitNs = ending - started;
    QFile painted(scratch.paintFile());
    if (painted.open(QIODevice::ReadOnly)) {
        bool ok = false;
        const qint64 at = painted.readAll().trimmed().toLongLong(&ok);
        if (ok && at > started)
            timing.paintNs = at - started;
    }
    return timing;
}

// A typical saved state: the window run in this process on the scratch
// program directory with `clips` added and a profile chosen, then closed,
// which saves its preferences and task list there.
bool SaveTypicalState(Scratch& scratch, const QStringList& clips)
{
    scratch.setState(false);
    {
        TMainForm form(scratch.programFile(), clips);
        const WindowLookup ui(form);
        form.show();
        const QAbstractItemModel* rows = ui.named<QTreeView>("ltvTask")->model();
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &form, [rows, &clips] {
            if (rows->rowCount() == clips.size())
                QuitSoon();
        });
        poll.start(50);
        if (!RunLoop(StartLimitMs))
            return false;
        auto* profiles = ui.named<QComboBox>("cmbProfile");
        profiles->setCurrentIndex(profiles->count() > 1 ? 1 : 0);
        form.close();
    }
    scratch.keepSavedState();
    return scratch.savedFiles() > 0;
}

double Ms(qint64 ns)
{
    return double(ns) / 1e6;
}

QList<double> InMs(const QList<qint64>& ns)
{
    QList<double> ms;
    for (qint64 value : ns)
        ms << Ms(value);
    return ms;
}

template <typename T> T Median(QList<T> values)
{
    if (values.isEmpty())
        return T();
    std::sort(values.begin(), values.end());
    const qsizetype middle = values.size() / 2;
    return values.size() % 2 ? values.at(middle) : (values.at(middle - 1) + values.at(middle)) / 2;
}

QList<qint64> Reached(const QList<qint64>& values)
{
    QList<qint64> reached;
    for (qint64 value : values) {
        if (value > 0)
            reached << value;
    }
    return reached;
}

QString Figure(const QList<qint64>& ns)
{
    const QList<qint64> reached = Reached(ns);
    if (reached.isEmpty())
        return QStringLiteral("-");
    return QStringLiteral("%1 / %2 ms").arg(Ms(Best(reached)), 0, 'f', 1).arg(Ms(Median(reached)), 0, 'f', 1);
}

void Report(const QString& side, const QList<Timing>& runs, const QList<Timing>& empty, bool compared)
{
    QList<qint64> paint, exit, emptyPaint;
    for (const Timing& run : runs) {
        paint << run.paintNs;
        exit << run.exitNs;
    }
    for (const Timing& run : empty)
        emptyPaint << run.paintNs;
    Line(side + QStringLiteral(": painted"), Figure(paint), {}, true, Texts(InMs(paint), 0));
    Line(side + QStringLiteral(": ended"), Figure(exit), {}, true, Texts(InMs(exit), 0));
    const bool everyRound = Reached(paint).size() == runs.size() && Reached(exit).size() == runs.size();
    Line(side + QStringLiteral(": every round painted"), everyRound ? QStringLiteral("yes") : QStringLiteral("no"),
         QStringLiteral("yes"), everyRound);
    if (!compared)
        return;
    QList<double> rounds;
    const double ratio = PairedRatio(paint, emptyPaint, &rounds);
    Line(side + QStringLiteral(": painted / empty"), QString::number(ratio, 'f', 2),
         QStringLiteral("<= %1").arg(RatioGoal, 0, 'f', 1), ratio > 0 && ratio <= RatioGoal, Texts(rounds, 2));
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SilentDesktop desktop;
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;

    QTemporaryDir root;
    Scratch scratch;
    const QString bin = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(FW_BIN_DIR);
    if (!root.isValid() || !scratch.prepare(root.path(), bin)) {
        std::fprintf(stderr, "bench_startup: the scratch program directory could not be made\n");
        return 2;
    }
    QStringList clips;
    const QString clipFolder = root.filePath(QStringLiteral("clips/"));
    QDir().mkpath(clipFolder);
    for (int i = 0; i < SavedTasks; ++i) {
        const QString clip = clipFolder + QStringLiteral("clip%1.avi").arg(i + 1, 3, 10, QLatin1Char('0'));
        const bool made = i < DistinctClips ? MakeClip(clip, 1, QStringLiteral("320x240"), i)
                                            : CopyFile(clips.at(i % DistinctClips), clip);
        if (!made) {
            std::fprintf(stderr, "bench_startup: ffmpeg could not make the clips\n");
            return 2;
        }
        clips << clip;
    }
    if (!SaveTypicalState(scratch, clips)) {
        std::fprintf(stderr, "bench_startup: the typical saved state could not be made\n");
        return 2;
    }

    const QString empty = QStringLiteral(FW_BENCH_DIR "/bench_emptywindow");
    // One start of each side first, untimed: the files are read from the
    // disk once, and the caches every user has are made.
    Time(scratch, empty);
    scratch.setState(true);
    Time(scratch, scratch.programFile());

    // The sides take turns, in an order that rotates from round to round.
    QList<Timing> emptyRuns, freshRuns, typicalRuns;
    for (int round = 0; round < rounds; ++round) {
        for (int turn = 0; turn < 3; ++turn) {
            switch ((round + turn) % 3) {
            case 0:
                emptyRuns << Time(scratch, empty);
                break;
            case 1:
                scratch.setState(false);
                freshRuns << Time(scratch, scratch.programFile());
                break;
            default:
                scratch.setState(true);
                typicalRuns << Time(scratch, scratch.programFile());
                break;
            }
        }
    }

    Heading(QStringLiteral("Start-up, %1 rounds, offscreen, %2x%3: best / median from the process's start to the "
                           "first picture (painted) and to its end (ended)")
                .arg(rounds)
                .arg(812)
                .arg(547));
    Report(QStringLiteral("empty window"), emptyRuns, {}, false);
    Report(QStringLiteral("first start"), freshRuns, emptyRuns, true);
    Report(QStringLiteral("%1 tasks saved").arg(SavedTasks), typicalRuns, emptyRuns, true);
    return Verdict();
}
