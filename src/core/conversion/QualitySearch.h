#pragma once

#include <QList>
#include <QString>

#include <optional>

// The search for the encoder's quality value (its CRF) that gives the
// smallest output still scoring at least a target against the source. A
// higher CRF makes a smaller, worse picture; the score (SSIM, or VMAF where
// the ffmpeg found has it) falls as the CRF rises, give or take the noise of
// short samples. Nothing here runs anything: the caller tries the values it
// is told and adds what each gave.

// How an encoder's CRF behaves: the values worth trying and where a search
// starts when nothing is known.
struct CrfScale {
    int lowest = 0;
    int highest = 51;
    // The value of the "Good" step, which a search for a target of
    // `defaultTarget` starts from.
    int good = 23;
    // How fast the distortion (1 - SSIM, or 100 - VMAF) grows with the CRF,
    // as the change of its logarithm a step: it grows about by a factor a
    // step, which makes the line through two tries far truer on that scale
    // than on the score's own, where it bends.
    double distortionPerStep = 0.12;
    // The finest change of value the search makes: the encoder takes a CRF
    // with a fraction (31.5) where this is below 1, whole values only where
    // it is 1. A whole step moves the score by more than the width of a
    // usual band around the target, so a finer one lets a file land in it.
    double step = 1;
};

// A CRF as the log and the switches show it: no trailing zeros ("31",
// "31.5", "31.25").
QString CrfText(double crf);

// The scale of the encoder that the switches name (libx264, libx265,
// libvpx-vp9); nullopt for an encoder without a CRF.
std::optional<CrfScale> CrfScaleOf(const QString& encoder);

// The score scale the search works in.
enum class QualityMetric { Ssim, Vmaf };

// A target as the user gave it (an SSIM, "0.96") in the metric used: VMAF
// is on a scale of 0 to 100, where the three named SSIM steps 0.98, 0.96
// and 0.94 read as 95, 90 and 85 (the others are placed on the same line).
double TargetIn(QualityMetric metric, double ssimTarget);

// What one value gave on the samples.
struct QualityTry {
    double crf = 0;
    double score = 0;
    qint64 bytes = 0;         // the samples' encoded size
    double seconds = 0;       // the samples' length
    double encodeSeconds = 0; // the time their encoding took
    // Each sample starts with a keyframe that the whole file has only every
    // so many frames: the bytes of those first keyframes, and the samples'
    // frames, where the encoder said them (0 when it did not).
    qint64 keyframeBytes = 0;
    int samples = 0;
    int frames = 0;
};

// The value chosen, and how.
struct QualityChoice {
    double crf = 0;
    // The target is met at `crf`; false when even the best value tried
    // falls short of it.
    bool met = false;
    // At an end of the scale: every value met the target (the smallest
    // output is at the highest CRF), or none did (the best picture is at
    // the lowest).
    bool outOfReach = false;
    // The try at `crf`, when there was one.
    std::optional<QualityTry> at;
    // One line for the log: the value and why it was chosen.
    QString reason;
};

class QualitySearch
{
public:
    // `start` is where the first try goes (the value found for a file like
    // this one, or a guess from the target); it is kept within the scale.
    QualitySearch(const CrfScale& scale, double target, double start, int maxTries = 5);

    // A first value for `target` on `scale` when nothing else is known: the
    // "Good" step moved by the target's distance from 0.96 (or VMAF 90).
    static int GuessStart(const CrfScale& scale, QualityMetric metric, double target);
    // A first value from how much the picture holds: `bitsPerPixel` is what
    // the samples took each pixel of each frame, coded without loss. A still
    // picture takes next to nothing and meets any usual target at a high
    // CRF; grain or noise takes several bits and needs a low one.
    static int GuessFromDetail(const CrfScale& scale, QualityMetric metric, double target, double bitsPerPixel);

    // A try close enough to the target to end the search: it meets it and
    // its distortion is within this share of the target's (about one step of
    // CRF), so a higher value would save little and likely miss.
    static constexpr double CloseEnough = 0.12;

    // The next value to try; nullopt once the search is over.
    std::optional<double> next() const;
    void add(const QualityTry& attempt);
    const QList<QualityTry>& tries() const { return m_tries; }
    // The value to convert with, once next() has nothing more; meaningful
    // after at least one try.
    QualityChoice choice() const;

private:
    // The try with the highest CRF that meets the target, and the one with
    // the lowest CRF above it that does not.
    const QualityTry* nearestMeeting() const;
    const QualityTry* nearestMissing(const QualityTry* meeting) const;
    bool tried(double crf) const;
    // `crf` within the scale, on its grid of steps, rounded down.
    double clamp(double crf) const;

    CrfScale m_scale;
    double m_target;
    double m_start;
    int m_maxTries;
    QList<QualityTry> m_tries;
};
