// What the program costs on top of the encoder, and whether the window
// keeps answering meanwhile. Converts the same clips as a batch through the
// whole program (the main window offscreen, the real adapter in a temporary
// program directory, one shipped profile) and as the same ffmpeg command
// lines run directly one after another, and meters the longest time the
// window's event loop went without a turn during the batch. The same clips
// also go through the headless batch program, and through the adapter by
// itself (which confines ffmpeg), against the same direct runs.
//
// A second part converts longer, bigger clips several at once: through
// framewright-batch with --jobs auto, against the same ffmpeg command lines
// run directly one after another and the same number at a time (xargs -P),
// for the H.264 and the MP3 profiles.
//
// Usage: bench_batch [clips] [seconds per clip] [rounds] [clips at once] [seconds per clip at once]
#include "BenchSupport.h"

#include "RunPlan.h"
#include "WindowLookup.h"
#include "core/conversion/ConversionChoices.h"
#include "core/conversion/EncoderCommand.h"
#include "core/conversion/OutputPath.h"
#include "core/conversion/ProbeParse.h"
#include "core/conversion/SimultaneousRuns.h"
#include "core/profiles/EditedProfile.h"
#include "core/profiles/OptionSynthesis.h"
#include "core/profiles/ProfileCatalogue.h"
#include "core/tasks/TaskQueue.h"
#include "core/tasks/TaskRecord.h"
#include "gui/dialogs/TSettingForm.h"
#include "gui/widgets/ValueListEditor.h"
#include "gui/window/BatchDriver.h"
#include "gui/window/TMainForm.h"
#include "gui/window/TaskAddQueue.h"
#include "gui/window/TaskAdding.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>
#include <utility>

using namespace Bench;

namespace {

const QString Profile = QStringLiteral("AVI Video (MPEG-4 + MP3)");
// No batch of this bench comes near this; one that does has hung.
constexpr int RunLimitMs = 600000;
constexpr double RatioGoal = 1.02;
constexpr double HeadlessRatioGoal = 1.01;
constexpr double ConfinedRatioGoal = 1.01;
constexpr double StallGoalMs = 50.0;
// Several at once with "Auto": no slower than the same lines run that many
// at a time by hand, and clearly faster than one after another.
const QString ParallelVideoProfile = QStringLiteral("MP4 Video (H.264 + AAC)");
const QString ParallelAudioProfile = QStringLiteral("MP3 Audio Only");
constexpr double ParallelToBareGoal = 1.03;
constexpr double VideoToSequentialGoal = 0.95;
constexpr double AudioToSequentialGoal = 0.65;

struct BatchRun {
    qint64 ms = -1; // -1: not over within the limit
    double pingMs = 0;
    double heartbeatMs = -1;
    int complete = 0;
};

// Start clicked from the event loop of an idle window, as a user would,
// and the loop run until the window is idle again.
BatchRun RunBatch(TMainForm& form, bool heartbeat)
{
    const WindowLookup ui(form);
    BatchRun run;
    StallMeter meter(heartbeat);
    QElapsedTimer clock;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, &form, [&] {
        if (!form.driver().IsBusy()) {
            run.ms = clock.elapsed();
            poll.stop();
            meter.stop();
            QuitSoon();
        }
    });
    QTimer::singleShot(0, &form, [&] {
        clock.start();
        meter.start();
        ui.named<QAction>("actStart")->trigger();
        poll.start();
    });
    if (!RunLoop(RunLimitMs))
        run.ms = -1;
    meter.stop();
    run.pingMs = meter.longestPingMs();
    run.heartbeatMs = meter.longestHeartbeatMs();
    for (const ltvItemData& task : form.tasks().tasks())
        run.complete += task.Status == QStringLiteral("Complete");
    return run;
}

// The switches the program runs `clip` with: the profile's, fitted to what
// the clip holds as a batch fits them (ffmpeg's own description of it read
// here, before anything is timed).
QString ChosenOptions(const QString& clip, const QString& options, const QString& profileExt)
{
    QProcess probe;
    probe.setProcessChannelMode(QProcess::MergedChannels);
    probe.setStandardInputFile(QProcess::nullDevice());
    probe.start(QStringLiteral("ffmpeg"), {QStringLiteral("-hide_banner"), QStringLiteral("-i"), clip});
    probe.waitForFinished(-1);
    const ProbeFacts facts = ParseProbeFacts(probe.readAll(), clip);
    return JoinCommandLine(ChooseConversion(facts, SplitCommandLine(options), profileExt).arguments);
}

struct CommandLine {
    // What the program hands the adapter.
    QStringList adapterArguments;
    // What the adapter hands ffmpeg, writing straight into the output
    // rather than into a temporary file beside it.
    QStringList ffmpegArguments;
};

// The encoder command lines of the batch, as the driver builds them, and the
// ffmpeg lines the adapter makes of them.
QList<CommandLine> CommandLines(const TMainForm& form, const QString& outputFolder)
{
    const WindowLookup ui(form);
    QString options;
    BuildOptionString(ProfilePathOf(form.profileFolder(), ui.named<QComboBox>("cmbProfile")->currentText()),
                      form.editedProfile(), options);
    QList<CommandLine> lines;
    for (int row = 0; row < form.tasks().count(); ++row) {
        const ltvItemData& task = form.tasks().at(row);
        const QString output = BuildOutputPath(outputFolder, task, form.profileExt(), row, true,
                                               [](const QString&) { return FileKind::Nothing; });
        CommandLine line;
        line.adapterArguments =
            ConvertCommand(task.FileName, ChosenOptions(task.FileName, options + ClipSwitches(task), form.profileExt()),
                           output)
                .arguments;
        std::vector<std::string> arguments;
        for (const QString& argument : std::as_const(line.adapterArguments))
            arguments.push_back(QFile::encodeName(argument).toStdString());
        const std::string workingFolder = QFile::encodeName(QDir::currentPath()).toStdString();
        const wmaspi::RunPlan plan = wmaspi::PlanRun(
            arguments, 0, {[](const std::string&, const std::string&) { return false; }, workingFolder});
        for (const std::string& argument : plan.ffmpegArguments)
            line.ffmpegArguments << QFile::decodeName(QByteArray::fromStdString(argument));
        line.ffmpegArguments.last() = QFile::decodeName(
            QByteArray::fromStdString(wmaspi::FileUrl(QFile::encodeName(output).toStdString(), workingFolder)));
        lines.append(line);
    }
    return lines;
}

// Runs each line's program, one after another; the time they took, or -1
// when one failed.
qint64 RunLines(const QString& program, const QList<CommandLine>& lines, bool adapter)
{
    QElapsedTimer clock;
    clock.start();
    for (const CommandLine& line : lines) {
        if (!Run(program, adapter ? line.adapterArguments : line.ffmpegArguments)) {
            std::fprintf(stderr, "%s failed: %s\n", qPrintable(program),
                         qPrintable((adapter ? line.adapterArguments : line.ffmpegArguments).join(u' ')));
            return -1;
        }
    }
    return clock.elapsed();
}

// The adapter's first line, which says whether ffmpeg ran confined.
QString ConfinementLine(const QString& adapter, const CommandLine& line)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(adapter, line.adapterArguments);
    process.waitForFinished(-1);
    return QString::fromUtf8(process.readAll()).section(u'\n', 0, 0);
}

// The ffmpeg command lines the adapter makes of the program's lines for
// these clips with these switches, writing straight into the outputs.
QList<QStringList> DirectLines(const QStringList& clips, const QString& options, const QString& profileExt,
                               const QString& outputFolder)
{
    const std::string workingFolder = QFile::encodeName(QDir::currentPath()).toStdString();
    QList<QStringList> lines;
    for (int i = 0; i < clips.size(); ++i) {
        ltvItemData task;
        task.FileName = clips.at(i);
        const QString output =
            BuildOutputPath(outputFolder, task, profileExt, i, true, [](const QString&) { return FileKind::Nothing; });
        std::vector<std::string> arguments;
        for (const QString& argument :
             ConvertCommand(task.FileName, ChosenOptions(task.FileName, options, profileExt), output).arguments)
            arguments.push_back(QFile::encodeName(argument).toStdString());
        const wmaspi::RunPlan plan = wmaspi::PlanRun(
            arguments, 0, {[](const std::string&, const std::string&) { return false; }, workingFolder});
        QStringList line;
        for (const std::string& argument : plan.ffmpegArguments)
            line << QFile::decodeName(QByteArray::fromStdString(argument));
        line.last() = QFile::decodeName(
            QByteArray::fromStdString(wmaspi::FileUrl(QFile::encodeName(output).toStdString(), workingFolder)));
        lines << line;
    }
    return lines;
}

QString ShellQuoted(const QString& text)
{
    return u'\'' + QString(text).replace(QStringLiteral("'"), QStringLiteral("'\\''")) + u'\'';
}

// Runs the ffmpeg lines through xargs, `jobs` of them at a time (one after
// another for 1): each line is a small script of its own in `scriptFolder`,
// and xargs starts the next as soon as one has ended. The time it took, or
// -1 when a line failed.
qint64 RunThroughXargs(const QList<QStringList>& lines, int jobs, const QString& scriptFolder)
{
    QDir().mkpath(scriptFolder);
    QByteArray names;
    for (int i = 0; i < lines.size(); ++i) {
        QStringList words{QStringLiteral("exec ffmpeg")};
        for (const QString& argument : lines.at(i))
            words << ShellQuoted(argument);
        const QString script = scriptFolder + QStringLiteral("line%1.sh").arg(i + 1);
        QFile file(script);
        if (!file.open(QIODevice::WriteOnly) || file.write((words.join(u' ') + u'\n').toUtf8()) < 0)
            return -1;
        names += QFile::encodeName(script) + '\0';
    }
    QProcess xargs;
    xargs.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    clock.start();
    xargs.start(QStringLiteral("xargs"), {QStringLiteral("-0"), QStringLiteral("-n"), QStringLiteral("1"),
                                          QStringLiteral("-P"), QString::number(jobs), QStringLiteral("sh")});
    xargs.write(names);
    xargs.closeWriteChannel();
    if (!xargs.waitForFinished(-1))
        return -1;
    const qint64 ms = clock.elapsed();
    const QByteArray said = xargs.readAll();
    if (xargs.exitStatus() != QProcess::NormalExit || xargs.exitCode() != 0) {
        std::fprintf(stderr, "xargs -P %d failed: %s\n", jobs, said.constData());
        return -1;
    }
    return ms;
}

// One profile converted several at once: framewright-batch --jobs auto
// against the bare lines one after another and N at a time, the sides
// taking turns. False when a goal was missed or a side failed.
bool CompareAtOnce(TMainForm& form, const QString& programDirectory, const QString& root, const QString& profile,
                   const QStringList& clips, const QString& clipText, int rounds, double toSequentialGoal)
{
    const WindowLookup ui(form);
    ui.named<QComboBox>("cmbProfile")->setCurrentIndex(ui.named<QComboBox>("cmbProfile")->findText(profile));
    form.cmbProfileChange();
    QString options;
    BuildOptionString(ProfilePathOf(form.profileFolder(), profile), form.editedProfile(), options);
    const int jobs = AutoSimultaneousRuns(UsableCores(), SplitCommandLine(options));
    const QString slug = form.profileExt().mid(1);
    const QString programOut = root + QStringLiteral("at-once-program-") + slug + u'/';
    const QString bareOut = root + QStringLiteral("at-once-bare-") + slug + u'/';
    QDir().mkpath(programOut);
    const QList<QStringList> lines = DirectLines(clips, options, form.profileExt(), bareOut);
    QDir().mkpath(bareOut);
    const QStringList programArguments = QStringList{QStringLiteral("--profile"),   profile,
                                                     QStringLiteral("--output"),    programOut,
                                                     QStringLiteral("--overwrite"), QStringLiteral("--jobs"),
                                                     QStringLiteral("auto")} +
                                         clips;

    // Warm caches first; then the three sides take turns.
    if (RunThroughXargs(lines.mid(0, 1), 1, root + QStringLiteral("scripts-warm/")) < 0)
        return false;
    QList<qint64> programMs;
    QList<qint64> sequentialMs;
    QList<qint64> bareMs;
    for (int round = 0; round < rounds; ++round) {
        for (int side = 0; side < 3; ++side) {
            const int turn = (round + side) % 3;
            if (turn == 0) {
                QElapsedTimer clock;
                clock.start();
                if (!Run(programDirectory + QStringLiteral("framewright-batch"), programArguments)) {
                    std::fprintf(stderr, "framewright-batch --jobs auto failed\n");
                    return false;
                }
                programMs << clock.elapsed();
            } else if (turn == 1) {
                sequentialMs << RunThroughXargs(lines, 1, root + QStringLiteral("scripts-") + slug + u'/');
            } else {
                bareMs << RunThroughXargs(lines, jobs, root + QStringLiteral("scripts-") + slug + u'/');
            }
            if (sequentialMs.contains(-1) || bareMs.contains(-1))
                return false;
        }
    }
    const qint64 program = Best(programMs);
    const qint64 sequential = Best(sequentialMs);
    const qint64 bare = Best(bareMs);
    QList<double> toBareRounds;
    QList<double> toSequentialRounds;
    const double toBare = PairedRatio(programMs, bareMs, &toBareRounds);
    const double toSequential = PairedRatio(programMs, sequentialMs, &toSequentialRounds);
    Heading(QStringLiteral("%1 clips of %2, profile \"%3\", Auto = %4 at once on %5 cores, best of %6 rounds, "
                           "ratios the median of the rounds' ratios")
                .arg(clips.size())
                .arg(clipText, profile)
                .arg(jobs)
                .arg(UsableCores())
                .arg(rounds));
    Line(QStringLiteral("the profile's switches"), QString(), {}, true, options.trimmed());
    Line(QStringLiteral("framewright-batch --jobs auto"), SecondsText(program), {}, true,
         Texts(InSeconds(programMs), 3));
    Line(QStringLiteral("ffmpeg directly, one after another"), SecondsText(sequential), {}, true,
         Texts(InSeconds(sequentialMs), 3));
    Line(QStringLiteral("ffmpeg directly, %1 at a time (xargs -P)").arg(jobs), SecondsText(bare), {}, true,
         Texts(InSeconds(bareMs), 3));
    const bool metBare = toBare <= ParallelToBareGoal;
    const bool metSequential = toSequential <= toSequentialGoal;
    Line(QStringLiteral("ratio program/%1 at a time").arg(jobs), QString::number(toBare, 'f', 3),
         QStringLiteral("<= %1").arg(ParallelToBareGoal), metBare, Texts(toBareRounds, 3));
    Line(QStringLiteral("ratio program/one after another"), QString::number(toSequential, 'f', 3),
         QStringLiteral("<= %1").arg(toSequentialGoal), metSequential, Texts(toSequentialRounds, 3));
    return metBare && metSequential;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "qt.multimedia*=false");
    QApplication app(argc, argv);
    const int clipCount = std::max(1, argc > 1 ? std::atoi(argv[1]) : 4);
    const int clipSeconds = std::max(1, argc > 2 ? std::atoi(argv[2]) : 5);
    const int rounds = std::max(1, argc > 3 ? std::atoi(argv[3]) : 3);
    const int atOnceCount = std::max(1, argc > 4 ? std::atoi(argv[4]) : 4);
    const int atOnceSeconds = std::max(1, argc > 5 ? std::atoi(argv[5]) : 10);

    SilentDesktop desktop;
    QTemporaryDir temp;
    const QString root = temp.path() + u'/';
    const QString programDirectory = root + QStringLiteral("program/");
    const QString media = root + QStringLiteral("media/");
    const QString programOut = root + QStringLiteral("out-program/");
    const QString directOut = root + QStringLiteral("out-direct/");
    const QString headlessOut = root + QStringLiteral("out-headless/");
    const QString adapterOut = root + QStringLiteral("out-adapter/");
    for (const QString& folder : {programDirectory, media, programOut, directOut, headlessOut, adapterOut})
        QDir().mkpath(folder);
    if (!Install(programDirectory)) {
        std::fprintf(stderr, "cannot install the adapter and profiles from %s\n", FW_BIN_DIR);
        return 1;
    }

    std::printf("making %d clips of %d s (640x360, MPEG-4 + MP3)...\n", clipCount, clipSeconds);
    QStringList clips;
    for (int i = 0; i < clipCount; ++i) {
        clips << media + QStringLiteral("clip%1.avi").arg(i + 1);
        if (!MakeClip(clips.last(), clipSeconds, QStringLiteral("640x360"))) {
            std::fprintf(stderr, "ffmpeg could not make %s\n", qPrintable(clips.last()));
            return 1;
        }
    }

    auto form = std::make_unique<TMainForm>(programDirectory + QStringLiteral("framewright"));
    const WindowLookup ui(*form);
    form->show();
    ui.named<QComboBox>("cmbProfile")->setCurrentIndex(ui.named<QComboBox>("cmbProfile")->findText(Profile));
    form->cmbProfileChange();
    ui.named<QLineEdit>("edtOutputdir")->setText(programOut);
    form->settingForm()->chkTurnoff->setChecked(false);
    form->settingForm()->chkExit->setChecked(false);
    form->settingForm()->chkOpenDir->setChecked(false);
    QObject::connect(&form->addQueue(), &TaskAddQueue::drained, form.get(), &QuitSoon);
    DropPaths(form->addQueue(), clips);
    if (!RunLoop(RunLimitMs) || form->tasks().count() != clipCount) {
        std::fprintf(stderr, "the clips did not all enter the list (%d of %d)\n", form->tasks().count(), clipCount);
        return 1;
    }

    // One direct run first, so that neither side pays for cold caches; then
    // the sides take turns, and the best round of each counts. The fourth
    // side runs the adapter by itself on the same lines, one after another,
    // against the ffmpeg lines it makes of them: what confining ffmpeg (and
    // the adapter around it) costs.
    const QList<CommandLine> lines = CommandLines(*form, directOut);
    const QList<CommandLine> adapterLines = CommandLines(*form, adapterOut);
    const QString adapter = programDirectory + QStringLiteral("wmaspi.dll");
    Run(QStringLiteral("ffmpeg"), lines.first().ffmpegArguments);
    const QString confinement = ConfinementLine(adapter, adapterLines.first());
    const QStringList headlessArguments = QStringList{QStringLiteral("--profile"), Profile, QStringLiteral("--output"),
                                                      headlessOut, QStringLiteral("--overwrite")} +
                                          clips;
    constexpr int Sides = 4;
    QList<BatchRun> batches;
    QList<qint64> directMs;
    QList<qint64> headlessMs;
    QList<qint64> adapterMs;
    for (int round = 0; round < rounds; ++round) {
        for (int side = 0; side < Sides; ++side) {
            const int turn = (round + side) % Sides;
            if (turn == 0) {
                batches << RunBatch(*form, false);
            } else if (turn == 1) {
                QElapsedTimer clock;
                clock.start();
                if (!Run(programDirectory + QStringLiteral("framewright-batch"), headlessArguments)) {
                    std::fprintf(stderr, "framewright-batch failed\n");
                    return 1;
                }
                headlessMs << clock.elapsed();
            } else if (turn == 2) {
                directMs << RunLines(QStringLiteral("ffmpeg"), lines, false);
            } else {
                adapterMs << RunLines(adapter, adapterLines, true);
            }
            if (directMs.contains(-1) || adapterMs.contains(-1))
                return 1;
        }
    }
    // The heartbeat keeps a core busy and would slow the encoder, so it
    // gets a batch of its own that the times above do not include.
    const BatchRun beating = RunBatch(*form, true);

    QList<qint64> programMs;
    QList<double> pings;
    bool allComplete = beating.complete == clipCount;
    int late = beating.ms < 0 ? 1 : 0;
    for (const BatchRun& batch : batches) {
        programMs << (batch.ms < 0 ? RunLimitMs : batch.ms);
        pings << batch.pingMs;
        allComplete = allComplete && batch.complete == clipCount;
        late += batch.ms < 0 ? 1 : 0;
    }
    const qint64 program = Best(programMs);
    const qint64 direct = Best(directMs);
    QList<double> ratioRounds;
    const double ratio = PairedRatio(programMs, directMs, &ratioRounds);
    Heading(QStringLiteral("A batch of %1 clips x %2 s, profile \"%3\", best of %4 rounds, ratios the median of the "
                           "rounds' ratios")
                .arg(clipCount)
                .arg(clipSeconds)
                .arg(Profile)
                .arg(rounds));
    Line(QStringLiteral("through the program"), SecondsText(program), {}, true, Texts(InSeconds(programMs), 3));
    Line(QStringLiteral("ffmpeg directly, one by one"), SecondsText(direct), {}, true, Texts(InSeconds(directMs), 3));
    Line(QStringLiteral("ratio program/direct"), QString::number(ratio, 'f', 3), QStringLiteral("<= 1.02"),
         ratio <= RatioGoal, Texts(ratioRounds, 3));
    const qint64 headless = Best(headlessMs);
    QList<double> headlessRounds;
    const double headlessRatio = PairedRatio(headlessMs, directMs, &headlessRounds);
    Line(QStringLiteral("framewright-batch"), SecondsText(headless), {}, true, Texts(InSeconds(headlessMs), 3));
    Line(QStringLiteral("ratio framewright-batch/direct"), QString::number(headlessRatio, 'f', 3),
         QStringLiteral("<= 1.01"), headlessRatio <= HeadlessRatioGoal, Texts(headlessRounds, 3));
    const qint64 confined = Best(adapterMs);
    QList<double> confinedRounds;
    const double confinedRatio = PairedRatio(adapterMs, directMs, &confinedRounds);
    Line(QStringLiteral("the adapter by itself, one by one"), SecondsText(confined), {}, true,
         Texts(InSeconds(adapterMs), 3));
    Line(QStringLiteral("ratio adapter/direct (confinement)"), QString::number(confinedRatio, 'f', 3),
         QStringLiteral("<= 1.01"), confinedRatio <= ConfinedRatioGoal, Texts(confinedRounds, 3));
    Line(QStringLiteral("ffmpeg confined by the adapter"),
         confinement.startsWith(QStringLiteral("wmaspi: confined")) ? QStringLiteral("yes") : QStringLiteral("NO"), {},
         true, confinement.section(u':', 1, 1).trimmed());
    Line(QStringLiteral("longest stall (ping, worst round)"), MsText(Worst(pings)), QStringLiteral("<= 50 ms"),
         Worst(pings) <= StallGoalMs, Texts(pings, 1));
    Line(QStringLiteral("longest stall (0-ms heartbeat)"), MsText(beating.heartbeatMs), QStringLiteral("<= 50 ms"),
         beating.heartbeatMs <= StallGoalMs,
         QStringLiteral("extra round: ping %1, batch %2")
             .arg(MsText(beating.pingMs), beating.ms < 0 ? QStringLiteral("never over") : SecondsText(beating.ms)));
    Line(QStringLiteral("every task Complete, every round"), allComplete ? QStringLiteral("yes") : QStringLiteral("NO"),
         QStringLiteral("yes"), allComplete);
    Line(QStringLiteral("batches over within the time limit"), QString::number(batches.size() + 1 - late),
         QStringLiteral("all"), late == 0, QStringLiteral("limit %1 s a batch").arg(RunLimitMs / 1000));

    std::printf("\nmaking %d clips of %d s (1280x720, MPEG-4 + MP3)...\n", atOnceCount, atOnceSeconds);
    QStringList bigClips;
    for (int i = 0; i < atOnceCount; ++i) {
        bigClips << media + QStringLiteral("big%1.avi").arg(i + 1);
        if (!MakeClip(bigClips.last(), atOnceSeconds, QStringLiteral("1280x720"), i)) {
            std::fprintf(stderr, "ffmpeg could not make %s\n", qPrintable(bigClips.last()));
            return 1;
        }
    }
    const QString clipText = QStringLiteral("%1 s (1280x720)").arg(atOnceSeconds);
    // A comparison that returns false without a missed goal of its own had a
    // side that could not run.
    bool ran = true;
    for (const auto& [profile, goal] : {std::pair{ParallelVideoProfile, VideoToSequentialGoal},
                                        std::pair{ParallelAudioProfile, AudioToSequentialGoal}}) {
        const int missedBefore = MissedGoals();
        if (!CompareAtOnce(*form, programDirectory, root, profile, bigClips, clipText, rounds, goal) &&
            MissedGoals() == missedBefore)
            ran = false;
    }
    // A side that could not run leaves no figure to judge; that counts as a
    // missed goal all the same.
    Line(QStringLiteral("several at once: every side ran"), ran ? QStringLiteral("yes") : QStringLiteral("NO"),
         QStringLiteral("yes"), ran);
    return Verdict();
}
