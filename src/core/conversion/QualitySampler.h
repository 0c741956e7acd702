#pragma once

#include "core/conversion/QualitySearch.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What a profile's switches say about a quality target: "-crf {target}" asks
// for the value a search finds, and "-target-quality <number>" (which no
// ffmpeg knows, and which never reaches one) gives the score it must reach.
inline const QString TargetCrfPlaceholder = QStringLiteral("{target}");

struct TargetRequest {
    // The switches without "-target-quality" and its number.
    QStringList arguments;
    // Whether "-crf {target}" is among them.
    bool wanted = false;
    // The target, on the SSIM scale (0 to 1); 0 when none was given.
    double target = 0;
    // The video encoder ("-c:v"), whose CRF scale the search uses.
    QString encoder;
    // Why the target cannot be searched for; empty when it can.
    QString problem;
};
TargetRequest ReadTargetRequest(const QStringList& arguments);
// The switches with the CRF found in place of the placeholder.
QStringList WithCrf(const QStringList& arguments, double crf);

// A stretch of the input to encode as a sample, in seconds from the input's
// own start. Its first `lead` seconds are encoded but not scored: they set
// the encoder going, as the frames before them would in the whole file.
struct SampleCut {
    double start = 0;
    double length = 0;
    double lead = 0;
};
// Where the samples of a clip `clipLength` seconds long that starts
// `clipStart` seconds into its input are cut: stretches of 3 s, one more
// than the clip has spans of 60 s begun (2 at least, 10 at most), each in
// the middle of an equal part of the clip, the first led in by the second
// before it; a clip of 12 s or less is one sample whole. A clip of unknown
// length (0 or less) gets one sample of its first 10 s.
QList<SampleCut> SampleCuts(double clipStart, double clipLength);

// The files the samples of a task live in, beside its output and named like
// the adapter's unfinished file ("." + the output's name + ".partial-"),
// with `tag` (the program's process id and the run's number) to keep them
// apart from any other run's: the samples, cut from the input and joined
// without loss into one Matroska file, and each encoded try of them.
QString SampleCutPath(const QString& output, const QString& tag);
QString SampleTryPath(const QString& output, const QString& tag);

// Everything one search needs.
struct SamplerSetup {
    QString encoderPath;
    QString input;
    double clipStart = 0;  // seconds from the input's own start
    double clipLength = 0; // 0 or less when unknown
    QString output;        // the task's output
    QString tag;
    // The task's switches, "-crf {target}" among them.
    QStringList arguments;
    double target = 0; // SSIM scale
    CrfScale scale;
    // Where the search starts; a guess from the target when none.
    std::optional<double> start;
    // Just one try at `start`: what a constant quality gives, for an
    // estimate of its size and time.
    bool singleTry = false;
};

// Runs the search for one task through the adapter, one run at a time,
// without running anything itself: the caller launches each command it is
// given (a check of ffmpeg's filters once per adapter; one run that reads
// every stretch of the input from the keyframe before it and joins them,
// without loss, into one sample; then for each value the sample encoded and
// scored against its source in one adapter run, which owns and removes the
// encoded file) and hands back what the run printed and how it ended. The
// sample is removed when the sampler goes, however the search ended.
class QualitySampler
{
public:
    explicit QualitySampler(SamplerSetup setup);
    ~QualitySampler();
    QualitySampler(const QualitySampler&) = delete;
    QualitySampler& operator=(const QualitySampler&) = delete;

    // The adapter's arguments for the next run; nullopt once the search is
    // over or has failed.
    std::optional<QStringList> next();
    void read(const QByteArray& chunk);
    // The run given by next() has ended; the lines the task's log shows
    // about it (none for most runs, one for each value tried).
    QStringList ended(int exitCode, bool crashed);

    bool failed() const { return !m_failure.isEmpty(); }
    QString failure() const { return m_failure; }
    QualityMetric metric() const { return m_metric; }
    const QualitySearch& search() const { return m_search; }
    // The log's line for the value chosen.
    QString choiceLine() const;
    // Removes the cuts (done when the sampler goes).
    void removeCuts();

private:
    enum class Step { Filters, Cut, Try, Done };
    void startSearch(double bitsPerPixel = 0);
    QStringList cutArguments() const;
    QStringList tryArguments() const;
    QStringList tryEnded(bool ok);

    SamplerSetup m_setup;
    QList<SampleCut> m_cuts;
    QualityMetric m_metric = QualityMetric::Ssim;
    QualitySearch m_search;
    Step m_step = Step::Filters;
    double m_crf = 0;
    QByteArray m_output;
    QString m_failure;
};
