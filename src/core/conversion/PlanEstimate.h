#pragma once

#include "core/conversion/ConversionPlan.h"
#include "core/conversion/QualitySampler.h"
#include "core/conversion/SizeEstimate.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <deque>
#include <memory>
#include <optional>

class EncoderProcess;

// What a task's plan expects of its output before it runs: its size and
// the time its run takes. A copy is as large as its input and takes a
// remux's time; a conversion at the bit rates the profile sets is those
// rates times the length converted; a quality target is measured on
// samples (the search the conversion would run), and a constant quality on
// one quick try at its value.

// How long a stream copy of `bytes` takes: the start of the runs and
// reading and writing the file once. Far below any encode.
double RemuxSeconds(qint64 bytes);

// The estimate that needs no sample: Copy and a conversion at set bit
// rates. `facts` may be empty (no probe), and `inputBytes` negative (not
// known). nullopt for Skip and for a conversion at a quality.
std::optional<TaskEstimate> EstimateWithoutSample(const TaskPlan& plan, const ProbeFacts& facts,
                                                  const ltvItemData& task, const QStringList& options,
                                                  const QString& profileExt, qint64 inputBytes);

// The samples that the estimate of a conversion with `switches` (as the plan
// carries it out, "-target-quality" still among them) takes: a search for
// a target, one try at a constant quality ("-crf" with a number, no bit
// rate), or none. Fills `setup` (all but the encoder, the output and the
// tag) for the sampler.
enum class SampleNeed { None, Search, OneTry };
SampleNeed SampleNeedOf(const QStringList& switches, const ltvItemData& task, const ProbeFacts& facts,
                        SamplerSetup* setup);

// The estimate that a sampler's finished search or try gives, for a clip of
// `length` seconds with sound at `audioBitRate`.
std::optional<TaskEstimate> EstimateFromSampler(const QualitySampler& sampler, const SamplerSetup& setup,
                                                double audioBitRate);

// Runs the samples of many tasks' estimates through the adapter, one run at
// a time, for a plan made before anything converts. A search starts from
// the value found for the file before it in the same folder. Each task's
// samples are removed once its estimate is known, and all of them when the
// runner stops or goes.
class PlanSampling final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlanSampling)

public:
    explicit PlanSampling(const QString& encoderPath, QObject* parent = nullptr);
    ~PlanSampling() override;

    // Queues the task `index`: `setup` as SampleNeedOf filled it, with the
    // output its samples live beside.
    void enqueue(int index, SamplerSetup setup, double audioBitRate);
    // Ends the run going on and forgets the queue; nothing more is said.
    void stop();
    bool isIdle() const { return !m_current && m_queue.empty(); }

signals:
    // The task's estimate (nullopt when its samples failed), the lines its
    // log would show (each value tried, and the choice) and the value a
    // search chose (-1 for none: a single try, or samples that failed).
    void sampled(int index, const std::optional<TaskEstimate>& estimate, const QStringList& lines, double chosen);
    // The queue is empty and nothing runs.
    void drained();

private:
    struct Job {
        int index = -1;
        SamplerSetup setup;
        double audioBitRate = 0;
    };
    void startNext();
    void step();
    void runEnded(int exitCode, bool crashed);

    QString m_encoderPath;
    EncoderProcess* m_encoder;
    std::deque<Job> m_queue;
    std::optional<Job> m_current;
    std::unique_ptr<QualitySampler> m_sampler;
    QStringList m_lines;
    QHash<QString, double> m_folderCrf;
    int m_runs = 0;
};
