/*
 * Turns a task's plan into an expected output size and run time, either at once or from sample
 * encodes. A copy counts as its input's size with a remux's time, and set bit rates give a size
 * from the probed streams or from the task's length. SampleNeedOf reads the switches to choose a
 * quality search, one try at a given "-crf" or no samples, and fills the sampler's setup.
 * PlanSampling runs the queued jobs one at a time on a single EncoderProcess: startNext makes a
 * QualitySampler, step starts each command it gives, runEnded hands back each run's end and steps
 * again, and when no command is left the estimate is emitted. The value a search picks seeds the
 * next search in the same folder.
 */
#include "core/conversion/PlanEstimate.h"

#include "core/conversion/EncoderCommand.h"
#include "core/conversion/EncoderProcess.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaObject>

#include <algorithm>

double RemuxSeconds(qint64 bytes)
{
    // Two process starts (the adapter, then ffmpeg) and the file read and
    // written once at disk speed.
    constexpr double StartSeconds = 0.3;
    constexpr double BytesPerSecond = 100e6;
    // Sizes below zero count as zero, so the time is never under 0.3 s; 1e9 bytes gives 0.3 + 10 =
    // 10.3 s.
    return StartSeconds + double(std::max<qint64>(0, bytes)) / BytesPerSecond;
}

std::optional<TaskEstimate> EstimateWithoutSample(const TaskPlan& plan, const ProbeFacts& facts,
                                                  const ltvItemData& task, const QStringList& options,
                                                  const QString& profileExt, qint64 inputBytes)
{
    switch (plan.action) {
    case PlanAction::Skip:
        return std::nullopt;
    case PlanAction::Copy:
        // An unknown size gives no estimate rather than a time for zero bytes.
        if (inputBytes < 0)
            return std::nullopt;
        return TaskEstimate{inputBytes, RemuxSeconds(inputBytes)};
    case PlanAction::AudioOnly:
    case PlanAction::Convert:
        break;
    }
    const QStringList switches = ReadTargetRequest(options).arguments;
    if (!facts.streams.isEmpty()) {
        const std::optional<qint64> bytes = EstimatedBytes(plan, facts, task, switches, profileExt, inputBytes);
        // Probed streams give a size but no time, which is -1.
        return bytes ? std::optional<TaskEstimate>(TaskEstimate{*bytes, -1}) : std::nullopt;
    }
    // Nothing probed: the length the task knows, and sound taken to be there.
    return EstimateFromBitRates(switches, task.ClipLengthSec, true);
}

SampleNeed SampleNeedOf(const QStringList& switches, const ltvItemData& task, const ProbeFacts& facts,
                        SamplerSetup* setup)
{
    const TargetRequest quality = ReadTargetRequest(switches);
    const std::optional<CrfScale> scale = CrfScaleOf(quality.encoder);
    // An encoder without a CRF scale, or output with no picture ("-vn"), has nothing to sample.
    if (!scale || quality.arguments.contains(QStringLiteral("-vn")))
        return SampleNeed::None;
    setup->input = task.FileName;
    // The sample start is relative to the source's start: a clip at 12 s in a source starting at 2
    // s is sampled from 10 s; 0 when no clip start is set or the source start is unknown.
    setup->clipStart = task.ClipStartSec > 0 && task.SourceStartSec >= 0 ? task.ClipStartSec - task.SourceStartSec : 0;
    // A task without a length samples the probed duration.
    setup->clipLength = task.ClipLengthSec > 0 ? task.ClipLengthSec : facts.durationSeconds;
    setup->arguments = quality.arguments;
    setup->scale = *scale;
    if (quality.wanted) {
        // A target request that carries a problem is not sampled.
        if (!quality.problem.isEmpty())
            return SampleNeed::None;
        setup->target = quality.target;
        setup->singleTry = false;
        return SampleNeed::Search;
    }
    // A bit rate for the picture rules the size, whatever else is asked.
    if (BitRateOf(LastValueOf(quality.arguments, {QStringLiteral("-b:v"), QStringLiteral("-vb")})) > 0)
        return SampleNeed::None;
    bool isNumber = false;
    const double crf = LastValueOf(quality.arguments, {QStringLiteral("-crf")}).toDouble(&isNumber);
    if (!isNumber)
        return SampleNeed::None;
    // The one try is at the value given, as written, not on the search's grid.
    setup->scale.step = std::min(setup->scale.step, 0.01);
    setup->start = crf;
    setup->singleTry = true;
    return SampleNeed::OneTry;
}

std::optional<TaskEstimate> EstimateFromSampler(const QualitySampler& sampler, const SamplerSetup& setup,
                                                double audioBitRate)
{
    const QualityChoice choice = sampler.search().choice();
    // A failed sampler, or one that settled on no try, gives no estimate.
    if (sampler.failed() || !choice.at)
        return std::nullopt;
    return EstimateFromTry(*choice.at, setup.clipLength, audioBitRate, KeyframeInterval(setup.arguments));
}

PlanSampling::PlanSampling(const QString& encoderPath, QObject* parent)
    : QObject(parent), m_encoderPath(encoderPath), m_encoder(new EncoderProcess(this))
{
    connect(m_encoder, &EncoderProcess::chunkRead, this, [this](const QByteArray& chunk) {
        if (m_sampler)
            m_sampler->read(chunk);
    });
    connect(m_encoder, &EncoderProcess::finished, this, &PlanSampling::runEnded);
    // A start failure is handled as a run ending with exit code 1, not a crash.
    connect(m_encoder, &EncoderProcess::failedToStart, this, [this] { runEnded(1, false); });
}

PlanSampling::~PlanSampling()
{
    stop();
}

void PlanSampling::enqueue(int index, SamplerSetup setup, double audioBitRate)
{
    m_queue.push_back({index, std::move(setup), audioBitRate});
    // After the caller has gone on, so that no signal reaches it from here.
    if (!m_current && m_queue.size() == 1)
        QMetaObject::invokeMethod(this, &PlanSampling::startNext, Qt::QueuedConnection);
}

void PlanSampling::stop()
{
    m_queue.clear();
    m_current.reset();
    // The sampler removes its cut; the adapter, asked to end, its try.
    m_sampler.reset();
    m_encoder->stop();
}

void PlanSampling::startNext()
{
    if (m_current)
        return;
    if (m_queue.empty()) {
        emit drained();
        return;
    }
    m_current = std::move(m_queue.front());
    m_queue.pop_front();
    SamplerSetup& setup = m_current->setup;
    setup.encoderPath = m_encoderPath;
    // For example, process 4120 on its third run gets "4120-plan3", a tag unique among this
    // process's runs.
    setup.tag = QStringLiteral("%1-plan%2").arg(QCoreApplication::applicationPid()).arg(++m_runs);
    // A search starts from the value last chosen in the input's folder; a single try keeps its own
    // value.
    if (!setup.singleTry) {
        const auto found = m_folderCrf.constFind(QFileInfo(setup.input).absolutePath());
        if (found != m_folderCrf.cend())
            setup.start = *found;
    }
    m_sampler = std::make_unique<QualitySampler>(setup);
    m_lines.clear();
    step();
}

void PlanSampling::step()
{
    bool launched = true;
    if (const std::optional<QStringList> arguments = m_sampler->next()) {
        // A started run returns here, and runEnded calls step again when it ends.
        if (m_encoder->start(m_encoderPath, EncoderCommand{JoinCommandLine(*arguments), *arguments}))
            return;
        launched = false;
    }
    // Reached when the sampler wants no further run or the encoder failed to start.
    const Job job = std::move(*m_current);
    std::optional<TaskEstimate> estimate;
    double chosen = -1;
    if (!launched) {
        m_lines << QStringLiteral("Quality: the encoder \"%1\" could not be started").arg(m_encoderPath);
    } else if (m_sampler->failed()) {
        m_lines << QStringLiteral("Quality: the samples failed, %1").arg(m_sampler->failure());
    } else {
        estimate = EstimateFromSampler(*m_sampler, job.setup, job.audioBitRate);
        m_lines << m_sampler->choiceLine();
        if (!job.setup.singleTry) {
            chosen = m_sampler->search().choice().crf;
            m_folderCrf.insert(QFileInfo(job.setup.input).absolutePath(), chosen);
        }
    }
    // Cleared before sampled is emitted, so that a listener calling enqueue or stop finds no job
    // running.
    m_sampler.reset();
    m_current.reset();
    emit sampled(job.index, estimate, m_lines, chosen);
    startNext();
}

void PlanSampling::runEnded(int exitCode, bool crashed)
{
    // A run that ends after stop has reset the sampler is ignored.
    if (!m_sampler)
        return;
    m_lines << m_sampler->ended(exitCode, crashed);
    step();
}
