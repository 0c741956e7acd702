#include "cli/BatchProgram.h"

#include "cli/Console.h"
#include "cli/ProfileSettings.h"
#include "core/conversion/ConversionPlan.h"
#include "core/conversion/EncoderCommand.h"
#include "core/conversion/EncoderLog.h"
#include "core/conversion/EncoderProcess.h"
#include "core/conversion/OutputPath.h"
#include "core/conversion/ProbedTask.h"
#include "core/platform/AppPaths.h"
#include "core/platform/PathRules.h"
#include "core/product/ProgramInfo.h"
#include "core/profiles/EditedProfile.h"
#include "core/profiles/ProfileCatalogue.h"
#include "core/profiles/ProfileError.h"
#include "core/profiles/ProfileErrorText.h"
#include "core/storage/Preferences.h"
#include "core/storage/TNewInifile.h"
#include "core/tasks/InputFiles.h"
#include "core/tasks/MediaNames.h"
#include "core/tasks/TimeText.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cstdio>

namespace {

void Print(std::FILE* stream, const QString& text)
{
    std::fputs(text.toUtf8().constData(), stream);
    std::fflush(stream);
}

QString Native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QString FileProblem(const IniFileError& error)
{
    return QStringLiteral("\"%1\" cannot be read: %2").arg(Native(error.path()), error.reason());
}

// framewright-batch takes every container ffmpeg reads that a video library
// holds, whatever the window's preference says.
QStringList BatchExtensions()
{
    return InputExtensions(true);
}

// True when `inner` is `outer` or lies inside it, as the file system
// resolves both.
bool IsSameOrInside(const QString& inner, const QString& outer)
{
    const QString innerPath = QFileInfo(inner).canonicalFilePath();
    const QString outerPath = QFileInfo(outer).canonicalFilePath();
    if (innerPath.isEmpty() || outerPath.isEmpty())
        return false;
    return innerPath == outerPath || innerPath.startsWith(AppendSeparator(outerPath));
}

// Why the folder `path` cannot take outputs: it is something else than a
// folder, or this user may not make files in it; empty when it can.
QString UnfitFolder(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isDir())
        return QStringLiteral("The output path \"%1\" is not a folder.").arg(Native(QDir::cleanPath(path)));
    // Making a file in a folder takes the right to write it and to enter it.
    if (!info.isWritable() || !info.isExecutable())
        return QStringLiteral("The output folder \"%1\" cannot be written into.").arg(Native(path));
    return QString();
}

// The same for the folder `path` below the output folder `outputFolder`
// that a file's output is to go into: what is missing of it is made when
// the file starts, so the folder nearest to it that is there has to take
// it.
QString UnfitSubfolder(const QString& outputFolder, const QString& path)
{
    QString nearest = QDir::cleanPath(path);
    const QString top = QDir::cleanPath(outputFolder);
    while (nearest.size() > top.size() && !QFileInfo(nearest).exists() && !QFileInfo(nearest).isSymLink())
        nearest = QFileInfo(nearest).path();
    return UnfitFolder(AppendSeparator(nearest));
}

} // namespace

BatchProgram::BatchProgram(const QString& programFilePath, const BatchArguments& arguments, QObject* parent)
    : QObject(parent), m_arguments(arguments)
{
    const AppPaths paths = LocateAppPaths(programFilePath);
    m_defaultOutputFolder = paths.defaultOutputFolder;
    m_encoderPath = paths.encoderPath;
    m_preferencesFile = paths.preferencesFile;
    m_profileFolder = paths.shippedProfileFolder;
    m_userProfileFolder = paths.userProfileFolder;
    // The catalogue in the window's order: Preferences.ini names a profile
    // by its place in it.
    m_profileNames = ListProfileNames(m_profileFolder, m_userProfileFolder);
    m_clockTimer.setInterval(1000);
    connect(&m_clockTimer, &QTimer::timeout, this, [this] { m_report->tick(m_engine.clock()); });

    KeepEncoderLogs(m_engine, m_tasks);
    connect(&m_engine, &BatchEngine::taskStarted, this,
            [this](int index, const QString& fileName, const QString& outputPath, const QStringList& decisions) {
                if (m_outputs.size() <= index)
                    m_outputs.resize(index + 1);
                m_outputs[index] = outputPath;
                m_report->taskStarted(index, fileName, outputPath, decisions);
                if (m_logs) {
                    m_logs->taskStarted(index, fileName);
                    reportLogFailures();
                }
            });
    connect(&m_engine, &BatchEngine::statusChanged, &m_tasks, &TaskQueue::setStatus);
    connect(&m_engine, &BatchEngine::encoderOutput, this, [this](int index, const QByteArray& chunk) {
        if (m_logs)
            m_logs->write(index, chunk);
    });
    connect(&m_engine, &BatchEngine::taskProgress, this,
            [this](int index, int percent, int total) { m_report->progress(index, percent, total, m_engine.clock()); });
    connect(&m_engine, &BatchEngine::taskFinished, this, &BatchProgram::taskFinished);
    connect(&m_engine, &BatchEngine::batchFinished, this, &BatchProgram::batchFinished);
}

BatchProgram::~BatchProgram() = default;

std::optional<int> BatchProgram::start()
{
    if (m_arguments.help) {
        Print(stdout, BatchUsage());
        return 0;
    }
    if (m_arguments.version) {
        Print(stdout, versionText());
        return 0;
    }
    if (m_arguments.listProfiles) {
        for (const QString& name : std::as_const(m_profileNames))
            Print(stdout, name + u'\n');
        return 0;
    }
    if (!m_arguments.showProfile.isEmpty()) {
        ProfileSetup setup;
        if (!setUpProfile(m_arguments.showProfile, &setup))
            return UsageError;
        Print(stdout, DescribeProfile(setup.name, setup.profileExt, setup.rows, setup.contributions));
        return 0;
    }

    try {
        // Read and never released: releasing a store writes its file back,
        // and a batch program (perhaps many at once, on a shared program
        // directory) must leave the window's settings alone.
        const TNewInifile preferences(m_preferencesFile);
        if (!settle(preferences, &m_choice))
            return UsageError;
    } catch (const IniFileError& error) {
        return refuse(FileProblem(error));
    }
    if (!IsLaunchableEncoder(m_encoderPath))
        return refuse(QStringLiteral("The encoder \"%1\" is missing or cannot be run.").arg(Native(m_encoderPath)));
    if (!m_arguments.logFolder.isEmpty()) {
        m_logs = std::make_unique<LogFolder>(m_arguments.logFolder);
        QString problem;
        if (!m_logs->prepare(&problem))
            return refuse(problem);
    }
    if (watching())
        return startWatching();
    QStringList files;
    QStringList unchecked;
    if (!gatherInputs(&files, &unchecked) || !checkSubfolders())
        return UsageError;
    if (m_arguments.plan) {
        planFiles(files);
        return std::nullopt;
    }
    takeIn(files, unchecked);
    return std::nullopt;
}

int BatchProgram::refuse(const QString& message) const
{
    Print(stderr, QStringLiteral("framewright-batch: ") + message + u'\n');
    return UsageError;
}

QString BatchProgram::versionText() const
{
    QString version = QStringLiteral("3.0");
    try {
        const TNewInifile preferences(m_preferencesFile);
        version = preferences.ReadString(QStringLiteral("Main"), QStringLiteral("Version"), version);
    } catch (const IniFileError&) {
        // The version the program was built as stands.
    }
    return QStringLiteral("framewright-batch (%1) %2\n").arg(TheProgramInfo().ProductName, version);
}

bool BatchProgram::resolveProfileName(const QString& name, QString* resolved) const
{
    if (m_profileNames.contains(name)) {
        *resolved = name;
        return true;
    }
    QStringList matches;
    for (const QString& candidate : m_profileNames) {
        if (candidate.compare(name, Qt::CaseInsensitive) == 0)
            matches << candidate;
    }
    if (matches.size() == 1) {
        *resolved = matches.first();
        return true;
    }
    if (m_profileNames.isEmpty())
        refuse(QStringLiteral("There is no profile \"%1\": the folder \"%2\" holds no profiles.")
                   .arg(name, Native(m_profileFolder)));
    else
        refuse(QStringLiteral("There is no profile \"%1\". The profiles: \"%2\".")
                   .arg(name, m_profileNames.join(QStringLiteral("\", \""))));
    return false;
}

bool BatchProgram::setUpProfile(const QString& name, ProfileSetup* setup) const
{
    if (!resolveProfileName(name, &setup->name))
        return false;
    try {
        // Never released, as Preferences.ini is not: the profile stays as
        // it is on disk.
        const TNewInifile profile(ProfilePathIn(m_profileFolder, m_userProfileFolder, setup->name));
        // The profile as the window's grids would show it, with the rows
        // that were set holding their new values, as an edit in the grids
        // would give them.
        EditedProfile edited;
        edited.load(profile);
        for (const QString& setting : std::as_const(m_arguments.settings)) {
            const QString problem = ApplySetting(edited, setting);
            if (!problem.isEmpty()) {
                refuse(QStringLiteral("--set \"%1\": %2").arg(setting, problem));
                return false;
            }
        }
        setup->rows = edited.rows();
        // Each value reaches the encoder as one argument: a value of the
        // profile that would come to several could slip in switches that
        // nobody chose.
        setup->contributions = ParameterContributions(profile, edited);
        QStringList arguments;
        for (const ParameterContribution& contribution : std::as_const(setup->contributions)) {
            if (!contribution.severalWords.isEmpty()) {
                refuse(QStringLiteral("The profile \"%1\" cannot be used: the value \"%2\" of its row \"%3\" is more "
                                      "than one word, and framewright-batch passes each value as one argument.")
                           .arg(setup->name, contribution.severalWords, contribution.name));
                return false;
            }
            arguments += contribution.arguments;
        }
        setup->options = JoinCommandLine(arguments);
        setup->profileExt = ProfileExtOf(profile);
    } catch (const ProfileError& error) {
        refuse(ProfileErrorText(error, ProfileErrorMoment::BatchProgram));
        return false;
    } catch (const IniFileError& error) {
        refuse(ProfileErrorText(error, ProfileErrorMoment::BatchProgram));
        return false;
    }
    return true;
}

bool BatchProgram::settle(const TNewInifile& preferences, Choice* choice) const
{
    Preferences stored;
    stored.load(preferences, m_defaultOutputFolder, int(m_profileNames.size()));

    QString profileName = m_arguments.profile;
    if (profileName.isEmpty()) {
        if (stored.profile() < 0) {
            refuse(QStringLiteral("Preferences.ini chooses no profile of the %1 there are; name one with --profile.")
                       .arg(m_profileNames.size()));
            return false;
        }
        profileName = m_profileNames.at(stored.profile());
    }
    ProfileSetup setup;
    if (!setUpProfile(profileName, &setup))
        return false;
    choice->profileName = setup.name;
    choice->options = setup.options;
    choice->profileExt = setup.profileExt;

    // A folder named on the command line is taken from where the program
    // was started; the stored one is used as the window uses it.
    const QString folder = m_arguments.outputFolder.isEmpty()
                               ? stored.outputPath()
                               : AppendSeparator(QFileInfo(m_arguments.outputFolder).absoluteFilePath());
    // Checked before the first file, so that a folder no output can go into
    // is one message rather than a failure for every file. Looked at without
    // the separator: to the file system "file/" is nothing at all.
    const QFileInfo there(QDir::cleanPath(folder));
    if (!there.exists() && !there.isSymLink()) {
        refuse(QStringLiteral("The output folder \"%1\" does not exist.").arg(Native(folder)));
        return false;
    }
    const QString unfit = UnfitFolder(folder);
    if (!unfit.isEmpty()) {
        refuse(unfit);
        return false;
    }
    choice->outputFolder = folder;
    choice->overwrite = m_arguments.overwrite.value_or(stored.overwrite());
    choice->copyWhenFits = m_arguments.copyWhenFits || stored.values().copyWhenFits;
    choice->exactClipCuts = stored.values().exactClipCuts;
    return true;
}

bool BatchProgram::gatherInputs(QStringList* files, QStringList* unchecked)
{
    InputGathering how;
    how.recursive = m_arguments.recursive;
    how.takeAnyNamedFile = true;
    const CommandLineInputs inputs =
        GatherCommandLineInputs(m_arguments.paths, BatchExtensions(), InputMask(true), how);
    QStringList problems;
    for (const QString& missing : inputs.missing)
        problems << QStringLiteral("\"%1\" names no file or folder.").arg(Native(missing));
    for (const QString& file : inputs.notRegular)
        problems << QStringLiteral("\"%1\" is not a regular file (a pipe, a device or a socket).").arg(Native(file));
    if (!problems.isEmpty()) {
        refuse(problems.join(QStringLiteral("\nframewright-batch: ")));
        return false;
    }
    // A file named twice is converted once, as the window lists it once.
    *files = WithoutRepeats(inputs.files);
    *unchecked = WithoutRepeats(inputs.unchecked);
    if (m_arguments.keepTree)
        m_subfolders = inputs.subfolders;
    if (files->isEmpty()) {
        refuse(QStringLiteral("Nothing to convert: no video file of an accepted type (%1) was found.")
                   .arg(BatchExtensions().join(QStringLiteral(", "))));
        return false;
    }
    return true;
}

bool BatchProgram::checkSubfolders() const
{
    QStringList problems;
    QSet<QString> looked;
    for (const QString& subfolder : m_subfolders) {
        if (looked.contains(subfolder))
            continue;
        looked.insert(subfolder);
        const QString problem = UnfitSubfolder(m_choice.outputFolder, m_choice.outputFolder + subfolder);
        // Many subfolders below one folder that cannot take them are one
        // problem.
        if (!problem.isEmpty() && !problems.contains(problem))
            problems << problem;
    }
    if (problems.isEmpty())
        return true;
    problems.sort();
    refuse(problems.join(QStringLiteral("\nframewright-batch: ")));
    return false;
}

void BatchProgram::takeIn(const QStringList& files, const QStringList& unchecked)
{
    m_intake = std::make_unique<Intake>(m_tasks, m_encoderPath);
    m_intake->setProfileExt([this] { return m_choice.profileExt; });
    m_intake->setProbedInputs(&m_probedInputs);
    connect(m_intake.get(), &Intake::probed, this, [this](const QString& path, const ProbeFindings& found) {
        // A picture, a text or an empty file has no length; a video has.
        if (TimeTextToSeconds(found.duration) <= 0)
            m_notMedia << path;
    });
    // No probe before converting a file of an accepted type: each run prints
    // the length of its input before its progress, which is all the report
    // needs, and probing first would cost about as much as converting a
    // short clip.
    const QSet<QString> toProbe(unchecked.cbegin(), unchecked.cend());
    QList<IntakeFile> taken;
    taken.reserve(files.size());
    for (const QString& file : files)
        taken.append({file, m_subfolders.value(file), toProbe.contains(file)});
    m_intake->append(taken);
    m_intake->afterAdding([this] {
        if (m_notMedia.isEmpty()) {
            beginConversion();
            return;
        }
        QStringList problems;
        for (const QString& file : std::as_const(m_notMedia))
            problems << QStringLiteral("\"%1\" is not a video file of an accepted type (%2), and the encoder finds "
                                       "no length in it.")
                            .arg(Native(file), BatchExtensions().join(QStringLiteral(", ")));
        emit finished(refuse(problems.join(QStringLiteral("\nframewright-batch: "))));
    });
}

void BatchProgram::startReport()
{
    const bool terminal = IsTerminal(stdout);
    m_report = std::make_unique<BatchReport>(m_arguments.json ? BatchReport::Form::Json
                                             : terminal       ? BatchReport::Form::Terminal
                                                              : BatchReport::Form::Lines,
                                             stdout);
    m_stopSignals = std::make_unique<StopSignals>();
    connect(m_stopSignals.get(), &StopSignals::stopRequested, this, &BatchProgram::stopRequested);
}

void BatchProgram::beginConversion()
{
    startReport();
    m_fileCount = m_tasks.count();
    QTimer::singleShot(0, this, &BatchProgram::startBatch);
}

void BatchProgram::planFiles(const QStringList& files)
{
    startReport();
    m_fileCount = int(files.size());
    m_planProbe = std::make_unique<ProbeService>(m_encoderPath);
    connect(m_planProbe.get(), &ProbeService::probed, this,
            [this](const QString& path, const ProbeFindings& findings) { planFile(m_planned++, path, findings); });
    connect(m_planProbe.get(), &ProbeService::drained, this, [this] {
        m_planProbesDone = true;
        reportPlans();
    });
    // A quality's estimate is measured on samples, as the conversion would.
    m_planSampling = std::make_unique<PlanSampling>(m_encoderPath);
    connect(m_planSampling.get(), &PlanSampling::sampled, this,
            [this](int index, const std::optional<TaskEstimate>& estimate, const QStringList&) {
                for (PendingPlan& pending : m_pendingPlans) {
                    if (pending.index == index) {
                        pending.estimate = estimate;
                        pending.sampling = false;
                    }
                }
                reportPlans();
            });
    m_planProbe->enqueue(files);
}

void BatchProgram::planFile(int index, const QString& path, const ProbeFindings& findings)
{
    ltvItemData task = TaskFromProbe(path, findings, m_choice.profileExt);
    task.Subfolder = m_subfolders.value(path);
    const QString finished =
        m_arguments.skipExisting ? FinishedOutputOf(m_choice.outputFolder, task, m_choice.profileExt) : QString();
    const QStringList switches = SplitCommandLine(m_choice.options);
    const TaskPlan plan =
        PlanTask(findings.facts, task, switches, m_choice.profileExt,
                 {m_choice.copyWhenFits, m_choice.exactClipCuts, m_arguments.skipExisting}, !finished.isEmpty());
    // Named as the batch would name it, with the outputs planned before it
    // taken.
    const QString output =
        !finished.isEmpty()
            ? finished
            : BuildOutputPath(TaskOutputFolder(m_choice.outputFolder, task), task, m_choice.profileExt, index,
                              m_choice.overwrite, KindOfFileAt,
                              [this](const QString& name) { return m_plannedOutputs.contains(QDir::cleanPath(name)); });
    m_plannedOutputs.insert(QDir::cleanPath(output));
    const qint64 bytes = QFileInfo(path).exists() ? QFileInfo(path).size() : -1;
    PendingPlan pending{index, path, output, plan, findings.facts, bytes, std::nullopt, false};
    pending.estimate = EstimateWithoutSample(plan, findings.facts, task, switches, m_choice.profileExt, bytes);
    SamplerSetup setup;
    // The samples live beside the output, as the conversion's would: a
    // folder not made yet gets no estimate rather than a folder.
    if (plan.action == PlanAction::Convert && !pending.estimate &&
        QFileInfo(QFileInfo(output).absolutePath()).isDir() &&
        SampleNeedOf(PlanSwitches(plan, findings.facts, switches, m_choice.profileExt), task, findings.facts, &setup) !=
            SampleNeed::None) {
        setup.output = output;
        const bool sound = std::any_of(findings.facts.streams.cbegin(), findings.facts.streams.cend(),
                                       [](const ProbeStream& s) { return s.kind == ProbeStream::Kind::Audio; });
        m_planSampling->enqueue(index, setup, sound ? AudioBitRate(setup.arguments) : 0);
        pending.sampling = true;
    }
    m_pendingPlans.push_back(pending);
    reportPlans();
}

void BatchProgram::reportPlans()
{
    while (!m_pendingPlans.empty() && !m_pendingPlans.front().sampling) {
        const PendingPlan plan = m_pendingPlans.front();
        m_pendingPlans.pop_front();
        m_report->planned(plan.index, plan.input, plan.output, plan.plan, plan.facts, plan.inputBytes, plan.estimate);
    }
    if (m_planProbesDone && m_pendingPlans.empty()) {
        m_planProbesDone = false;
        emit finished(0);
    }
}

void BatchProgram::startBatch()
{
    if (m_batchStarted || m_stopStatus != 0)
        return;
    m_batchStarted = true;
    runBatch();
}

void BatchProgram::runBatch()
{
    PreferenceValues preferences;
    preferences.outputPath = m_choice.outputFolder;
    preferences.overwrite = m_choice.overwrite;
    preferences.simultaneous = m_arguments.jobs;
    preferences.copyWhenFits = m_choice.copyWhenFits;
    preferences.exactClipCuts = m_choice.exactClipCuts;
    BatchPlan plan =
        MakeBatchPlan(m_tasks.tasks(), m_encoderPath, {m_choice.options, m_choice.profileExt}, preferences);
    // Most tasks were never probed: each run tells its own length.
    plan.lengthsFromOutput = true;
    plan.knownFacts = FactsStillTrue(plan.tasks, m_probedInputs);
    // Nothing of the window's end of a batch: no power-off, no folder to
    // open, nothing to close.
    m_report->batchStarted(int(plan.tasks.size()), m_choice.profileName, m_choice.outputFolder);
    if (m_arguments.skipExisting) {
        // A file converted by an earlier run (one that was stopped or died,
        // or another machine's) is there whole or not at all, so what is
        // there is done and only the rest is converted.
        m_skipped = 0;
        for (int i = 0; i < plan.tasks.size(); ++i) {
            const ltvItemData& task = plan.tasks.at(i);
            const QString finished = FinishedOutputOf(plan.outputFolder, task, plan.profileExt);
            if (finished.isEmpty())
                continue;
            plan.passOver.insert(i);
            ++m_skipped;
            m_report->taskSkipped(i, task.FileName, finished);
        }
    }
    if (m_report->form() == BatchReport::Form::Terminal)
        m_clockTimer.start();
    m_engine.start(plan);
}

std::optional<int> BatchProgram::startWatching()
{
    const QString folder = QFileInfo(m_arguments.watchFolder).absoluteFilePath();
    if (!QFileInfo(folder).isDir())
        return refuse(QStringLiteral("The folder to watch \"%1\" does not exist.").arg(Native(folder)));
    // Each output would arrive in the watched folder as a new file to convert.
    if (IsSameOrInside(m_choice.outputFolder, folder))
        return refuse(QStringLiteral("The output folder \"%1\" lies in the watched folder \"%2\"; choose one "
                                     "outside it with --output.")
                          .arg(Native(m_choice.outputFolder), Native(folder)));
    startReport();
    m_watch = std::make_unique<WatchFolder>(folder, InputMask(true), m_arguments.recursive, m_arguments.followLinks,
                                            m_arguments.settleSeconds);
    connect(m_watch.get(), &WatchFolder::settled, this, &BatchProgram::fileSettled);
    connect(m_watch.get(), &WatchFolder::ignored, this, [this](const QString& path) {
        m_report->fileIgnored(path, QStringLiteral("a link that leads out of the watched folder; --follow-links "
                                                   "takes such links"));
    });
    m_watch->start();
    return std::nullopt;
}

void BatchProgram::fileSettled(const FoundFile& file)
{
    ltvItemData task = TaskFromProbe(file.path, ProbeFindings(), m_choice.profileExt);
    if (m_arguments.keepTree)
        task.Subfolder = file.subfolder;
    const QString finished = FinishedOutputOf(m_choice.outputFolder, task, m_choice.profileExt);
    if (!finished.isEmpty()) {
        m_report->fileSkipped(file.path, finished);
        return;
    }
    m_report->fileTaken(file.path);
    m_waiting.append(task);
    runWaitingFiles();
}

void BatchProgram::runWaitingFiles()
{
    if (m_waiting.isEmpty() || m_stopStatus != 0 || m_engine.isBusy())
        return;
    m_tasks.clear();
    m_outputs.clear();
    m_converted = 0;
    for (const ltvItemData& task : std::as_const(m_waiting))
        m_tasks.append(task);
    m_waiting.clear();
    m_fileCount = m_tasks.count();
    runBatch();
}

void BatchProgram::taskFinished(int index, TaskStatus status)
{
    TaskReport task;
    task.index = index;
    task.input = m_tasks.at(index).FileName;
    task.output = m_outputs.value(index);
    task.status = TaskStatusText(status);
    task.totalPercent = m_engine.totalPercent();
    task.remainingSeconds = KnownRemaining(task.totalPercent, m_engine.clock());
    if (const std::optional<TaskEstimate> estimate = m_engine.estimateOf(index)) {
        if (estimate->bytes > 0)
            task.estimatedBytes = estimate->bytes;
        if (estimate->seconds >= 0)
            task.estimatedSeconds = estimate->seconds;
    }
    if (status == TaskStatus::Complete) {
        ++m_converted;
        task.bytes = QFileInfo(task.output).size();
    } else if (status == TaskStatus::Failed) {
        task.reason = FailureReason(m_tasks.log(index));
    }
    if (m_watch && status == TaskStatus::Failed)
        m_watch->failed(task.input);
    if (m_logs) {
        task.logFile = m_logs->taskFinished(index);
        reportLogFailures();
    }
    m_report->taskFinished(task);
}

void BatchProgram::reportLogFailures()
{
    for (const QString& failure : m_logs->takeFailures())
        m_report->warning(failure);
}

void BatchProgram::batchFinished(const BatchOutcome& outcome)
{
    m_clockTimer.stop();
    m_report->batchFinished(
        {outcome.end, outcome.taskCount, m_converted, outcome.failedCount, m_engine.clock().elapsedSeconds, m_skipped});
    if (watching()) {
        // A watch ends only when it is asked to, and then as planned.
        if (m_stopStatus != 0)
            emit finished(0);
        else
            QTimer::singleShot(0, this, &BatchProgram::runWaitingFiles);
        return;
    }
    if (m_stopStatus != 0)
        emit finished(m_stopStatus);
    else
        emit finished(outcome.end == BatchEnd::Completed && outcome.failedCount == 0 ? 0 : SomeFailed);
}

void BatchProgram::stopRequested(int exitStatus)
{
    // A second request changes nothing: the encoder is already being
    // stopped, and is killed if it does not end in time.
    if (m_stopStatus != 0)
        return;
    m_stopStatus = exitStatus;
    if (watching()) {
        m_watch.reset();
        if (m_engine.state() != BatchState::Idle)
            m_engine.stop();
        else
            emit finished(0);
        return;
    }
    if (m_batchStarted) {
        m_engine.stop();
        return;
    }
    // A plan being made converts nothing; its samples go.
    if (m_planSampling)
        m_planSampling->stop();
    // Stopped before the first run: nothing was converted.
    m_report->batchFinished({BatchEnd::Stopped, m_fileCount, 0, 0, 0, m_arguments.skipExisting ? 0 : -1});
    emit finished(exitStatus);
}
