#pragma once

#include "cli/BatchArguments.h"
#include "cli/BatchReport.h"
#include "cli/LogFolder.h"
#include "cli/StopSignals.h"
#include "cli/WatchFolder.h"
#include "core/conversion/BatchEngine.h"
#include "core/conversion/Intake.h"
#include "core/conversion/PlanEstimate.h"
#include "core/conversion/ProbeParse.h"
#include "core/conversion/ProbeService.h"
#include "core/profiles/OptionSynthesis.h"
#include "core/tasks/TaskQueue.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <memory>
#include <optional>

class TNewInifile;

// framewright-batch: the window's conversion without the window. It takes
// the profile, the output folder and the overwrite choice from its
// arguments or, where they are silent, from Preferences.ini, which it only
// reads (as it only reads the profiles); it probes the files, converts them
// with the batch engine through the same encoder, and reports as it goes.
// Every check that can refuse the batch is made before the first file is
// probed, so a refused batch converts nothing.
class BatchProgram final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BatchProgram)

public:
    // Exit statuses besides 0 and the stop requests' own.
    static constexpr int SomeFailed = 1;
    static constexpr int UsageError = 2;

    BatchProgram(const QString& programFilePath, const BatchArguments& arguments, QObject* parent = nullptr);
    ~BatchProgram() override;

    // Does what the arguments ask. Returns the exit status when that is
    // done at once (help, version, a listing, a refusal); otherwise the
    // files are being probed and converted, and finished() follows.
    std::optional<int> start();

signals:
    void finished(int exitStatus);

private:
    // What the batch converts with, settled before anything runs.
    struct Choice {
        QString profileName;
        QString options;
        QString profileExt;
        QString outputFolder;
        bool overwrite = true;
        bool copyWhenFits = false;
        bool exactClipCuts = true;
    };

    // A profile read as the batch would use it: its rows with the --set
    // values in them, and what they come to.
    struct ProfileSetup {
        QString name;
        QList<ParameterRow> rows;
        QList<ParameterContribution> contributions;
        QString options;
        QString profileExt;
    };

    int refuse(const QString& message) const;
    QString versionText() const;
    // The catalogue's name for `name`: the same name, or failing that the
    // one name that differs only in letter case.
    bool resolveProfileName(const QString& name, QString* resolved) const;
    // False after telling standard error what is wrong.
    bool setUpProfile(const QString& name, ProfileSetup* setup) const;
    bool settle(const TNewInifile& preferences, Choice* choice) const;
    // The files to convert and, among them, those named whatever their
    // type, which are to be checked first (takeIn).
    bool gatherInputs(QStringList* files, QStringList* unchecked);
    // With --keep-tree: false after telling standard error, when a
    // subfolder that the outputs are to go into cannot be made or written.
    bool checkSubfolders() const;
    // Takes the files into the task queue (Intake), in order. Those named
    // whatever their type are probed first: the batch goes on when the
    // encoder finds a length in each, and is refused when it does not.
    void takeIn(const QStringList& files, const QStringList& unchecked);

    void beginConversion();
    // --plan: probes the files and tells what would be done with each.
    void planFiles(const QStringList& files);
    void planFile(int index, const QString& path, const ProbeFindings& findings);
    // Reports the plans at the front of the queue whose estimates are
    // known, in file order, and ends once every file has been reported.
    void reportPlans();
    void startReport();
    void startBatch();
    void runBatch();
    bool watching() const { return !m_arguments.watchFolder.isEmpty(); }
    std::optional<int> startWatching();
    void fileSettled(const FoundFile& file);
    // Starts a batch of the files taken while none ran.
    void runWaitingFiles();
    void taskFinished(int index, TaskStatus status);
    // Tells what went wrong with the logs since the last time, each once.
    void reportLogFailures();
    void batchFinished(const BatchOutcome& outcome);
    void stopRequested(int exitStatus);

    BatchArguments m_arguments;
    QString m_defaultOutputFolder;
    QString m_encoderPath;
    QString m_preferencesFile;
    QString m_profileFolder;     // the shipped profiles
    QString m_userProfileFolder; // the user's: m_profileFolder itself when portable
    QStringList m_profileNames;

    Choice m_choice;
    std::unique_ptr<BatchReport> m_report;
    std::unique_ptr<LogFolder> m_logs;
    std::unique_ptr<StopSignals> m_stopSignals;
    // The subfolder of each file found under a named folder (--keep-tree).
    QHash<QString, QString> m_subfolders;
    std::unique_ptr<Intake> m_intake;
    // What the intake's probes found, so that a file probed to be let in is
    // not probed again before its conversion.
    QHash<QString, ProbedInput> m_probedInputs;
    std::unique_ptr<ProbeService> m_planProbe;
    int m_planned = 0;
    // --plan: each file's plan, held until its samples have said its
    // estimate and the plans before it are out.
    struct PendingPlan {
        int index = 0;
        QString input;
        QString output;
        TaskPlan plan;
        ProbeFacts facts;
        qint64 inputBytes = -1;
        std::optional<TaskEstimate> estimate;
        bool sampling = false;
    };
    std::deque<PendingPlan> m_pendingPlans;
    bool m_planProbesDone = false;
    std::unique_ptr<PlanSampling> m_planSampling;
    // The outputs the plan has given out so far: no later file takes one.
    QSet<QString> m_plannedOutputs;
    QStringList m_notMedia;
    std::unique_ptr<WatchFolder> m_watch;
    // Files taken by the watch while a batch ran, for the next one.
    QList<ltvItemData> m_waiting;
    TaskQueue m_tasks;
    BatchEngine m_engine;
    QTimer m_clockTimer;
    // The output of each task as the engine named it.
    QStringList m_outputs;
    int m_fileCount = 0;
    int m_converted = 0;
    // Passed over by --skip-existing; -1 without it.
    int m_skipped = -1;
    bool m_batchStarted = false;
    // The exit status of the stop request being carried out; 0 for none.
    int m_stopStatus = 0;
};
