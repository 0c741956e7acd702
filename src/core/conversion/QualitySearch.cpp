#include "core/conversion/QualitySearch.h"

#include <algorithm>
#include <cmath>

std::optional<CrfScale> CrfScaleOf(const QString& encoder)
{
    // x264 and x265 take a CRF with a fraction. Half a step moves SSIM by
    // 0.003 to 0.006, less than a band of 0.005 either side of a target is
    // wide; finer steps would cost tries that the samples' own noise (about
    // as large) does not pay back. VP9's CRF is whole.
    if (encoder == QStringLiteral("libx264"))
        return CrfScale{10, 51, 23, 0.12, 0.5};
    if (encoder == QStringLiteral("libx265"))
        return CrfScale{12, 51, 26, 0.12, 0.5};
    if (encoder == QStringLiteral("libvpx-vp9"))
        return CrfScale{15, 63, 32, 0.07};
    return std::nullopt;
}

QString CrfText(double crf)
{
    // Values on a grid of halves or quarters: two decimals say them exactly.
    QString text = QString::number(crf, 'f', 2);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

double TargetIn(QualityMetric metric, double ssimTarget)
{
    if (metric == QualityMetric::Ssim)
        return ssimTarget;
    // 0.98 -> 95, 0.96 -> 90, 0.94 -> 85, on one line, within 0..100.
    return std::clamp(95 + (ssimTarget - 0.98) * 250, 0.0, 100.0);
}

QualitySearch::QualitySearch(const CrfScale& scale, double target, double start, int maxTries)
    : m_scale(scale), m_target(target), m_start(0), m_maxTries(std::max(1, maxTries))
{
    if (!(m_scale.step > 0) || m_scale.step > 1)
        m_scale.step = 1;
    m_start = clamp(start);
}

namespace {

// How far a score is from a perfect picture, on a log scale: SSIM's 1 - score,
// VMAF's 100 - score. It grows about in a line with the CRF.
double Distortion(double score, bool vmaf)
{
    const double top = vmaf ? 100.0 : 1.0;
    return std::log(std::max(top - score, vmaf ? 1e-2 : 1e-5));
}

// The target's distance from the one the rules of thumb were made for
// (SSIM 0.96, VMAF 90), in steps of CRF: a higher target needs lower values.
double StepsFromMiddle(const CrfScale& scale, QualityMetric metric, double target)
{
    const bool vmaf = metric == QualityMetric::Vmaf;
    return (Distortion(target, vmaf) - Distortion(vmaf ? 90 : 0.96, vmaf)) / scale.distortionPerStep;
}

} // namespace

int QualitySearch::GuessStart(const CrfScale& scale, QualityMetric metric, double target)
{
    const double guess = scale.good + StepsFromMiddle(scale, metric, target);
    return std::clamp(int(std::lround(guess)), scale.lowest, scale.highest);
}

int QualitySearch::GuessFromDetail(const CrfScale& scale, QualityMetric metric, double target, double bitsPerPixel)
{
    if (!(bitsPerPixel > 0))
        return GuessStart(scale, metric, target);
    // Measured with x264 on pictures of every kind, for SSIM 0.96: about
    // CRF 42 at half a bit a pixel, some 4 steps higher for each halving of
    // the detail below that and some 5 lower for each doubling above it
    // (within 4 or 5 steps of the value found).
    const double octaves = std::log2(bitsPerPixel / 0.5);
    const double x264 = 42 - (octaves < 0 ? 4 : 5) * octaves;
    // Other encoders: placed by their "Good" step against x264's 23.
    const double guess = x264 + (scale.good - 23) + StepsFromMiddle(scale, metric, target);
    return std::clamp(int(std::lround(guess)), scale.lowest, scale.highest);
}

bool QualitySearch::tried(double crf) const
{
    const double near = m_scale.step / 2;
    return std::any_of(m_tries.cbegin(), m_tries.cend(),
                       [crf, near](const QualityTry& t) { return std::abs(t.crf - crf) < near; });
}

double QualitySearch::clamp(double crf) const
{
    // A hair added before rounding down keeps a value already on the grid
    // (31.5 computed as 31.4999...) where it is.
    const double onGrid = std::floor(crf / m_scale.step + 1e-6) * m_scale.step;
    return std::clamp(onGrid, double(m_scale.lowest), double(m_scale.highest));
}

const QualityTry* QualitySearch::nearestMeeting() const
{
    const QualityTry* best = nullptr;
    for (const QualityTry& t : m_tries) {
        if (t.score >= m_target && (!best || t.crf > best->crf))
            best = &t;
    }
    return best;
}

const QualityTry* QualitySearch::nearestMissing(const QualityTry* meeting) const
{
    // A miss below the highest meeting value is the samples' noise: the
    // search only looks above it.
    const QualityTry* best = nullptr;
    for (const QualityTry& t : m_tries) {
        if (t.score < m_target && (!meeting || t.crf > meeting->crf) && (!best || t.crf < best->crf))
            best = &t;
    }
    return best;
}

std::optional<double> QualitySearch::next() const
{
    if (m_tries.isEmpty())
        return m_start;
    const bool vmaf = m_target > 1;
    const double goal = Distortion(m_target, vmaf);
    // The last try meets the target by a hair: nothing to gain from more.
    const QualityTry& last = m_tries.last();
    if (last.score >= m_target && Distortion(last.score, vmaf) >= goal + std::log(1 - CloseEnough))
        return std::nullopt;
    if (m_tries.size() >= m_maxTries)
        return std::nullopt;
    const QualityTry* meeting = nearestMeeting();
    const QualityTry* missing = nearestMissing(meeting);
    double candidate = 0;
    if (meeting && missing) {
        if (missing->crf - meeting->crf <= m_scale.step + 1e-6)
            return std::nullopt;
        // Between the two: where the line through them crosses the target,
        // on the distortion's log scale, rounded down to the scale's step,
        // towards the value that meets it.
        const double from = Distortion(meeting->score, vmaf);
        const double to = Distortion(missing->score, vmaf);
        const double at = meeting->crf + (goal - from) / (to - from) * (missing->crf - meeting->crf);
        candidate = clamp(at);
        if (candidate <= meeting->crf)
            return std::nullopt;
        candidate = std::min(candidate, missing->crf - m_scale.step);
    } else {
        const QualityTry* near = meeting ? meeting : missing;
        // How fast the distortion grows: from the two tries on this side
        // nearest the target where they say, else the scale's rule of thumb.
        double perStep = m_scale.distortionPerStep;
        const QualityTry* other = nullptr;
        for (const QualityTry& t : m_tries) {
            if (&t != near && (t.score >= m_target) == (meeting != nullptr) &&
                (!other || std::abs(t.crf - near->crf) < std::abs(other->crf - near->crf)))
                other = &t;
        }
        if (other && other->crf != near->crf) {
            const double slope =
                (Distortion(near->score, vmaf) - Distortion(other->score, vmaf)) / (near->crf - other->crf);
            // A flat or falling line says nothing sure: go to the end.
            perStep = slope > 1e-3 ? slope : 0;
        }
        const double steps = perStep > 0 ? std::abs(goal - Distortion(near->score, vmaf)) / perStep
                                         : double(m_scale.highest - m_scale.lowest);
        // Whole values on this side: the line drawn from one side alone is
        // too rough for a fraction to be worth its try. A fraction is tried
        // once a value that meets the target and one that misses it stand
        // a whole step apart.
        if (meeting) {
            if (meeting->crf >= m_scale.highest)
                return std::nullopt;
            candidate = std::max(meeting->crf + 1, clamp(std::floor(meeting->crf + steps)));
        } else {
            if (missing->crf <= m_scale.lowest)
                return std::nullopt;
            // Rounded down: a little more quality than the line asks for,
            // so that the next try is likely to meet the target.
            candidate = std::min(missing->crf - 1, clamp(std::floor(missing->crf - steps)));
        }
    }
    candidate = clamp(candidate);
    if (tried(candidate))
        return std::nullopt;
    return candidate;
}

void QualitySearch::add(const QualityTry& attempt)
{
    m_tries.append(attempt);
}

QualityChoice QualitySearch::choice() const
{
    QualityChoice choice;
    const QualityTry* meeting = nearestMeeting();
    const auto number = [](double score) { return QString::number(score, 'f', score > 1 ? 2 : 4); };
    if (meeting) {
        choice.crf = meeting->crf;
        choice.met = true;
        choice.at = *meeting;
        const bool allMeet = !nearestMissing(meeting);
        choice.outOfReach = allMeet && meeting->crf >= m_scale.highest;
        choice.reason = choice.outOfReach
                            ? QStringLiteral("CRF %1, the highest, still scores %2 (target %3): the smallest output")
                                  .arg(CrfText(meeting->crf), number(meeting->score), number(m_target))
                            : QStringLiteral("CRF %1 scores %2, the highest value that meets the target %3")
                                  .arg(CrfText(meeting->crf), number(meeting->score), number(m_target));
        return choice;
    }
    // Nothing met the target: the best picture tried is as near as it gets.
    const QualityTry* best = nullptr;
    for (const QualityTry& t : m_tries) {
        if (!best || t.score > best->score || (t.score == best->score && t.crf > best->crf))
            best = &t;
    }
    if (!best) {
        choice.crf = m_start;
        choice.reason = QStringLiteral("CRF %1, nothing was tried").arg(CrfText(m_start));
        return choice;
    }
    choice.crf = best->crf;
    choice.at = *best;
    choice.outOfReach = true;
    choice.reason = QStringLiteral("the target %1 is out of reach: CRF %2 scores %3, the best tried")
                        .arg(number(m_target), CrfText(best->crf), number(best->score));
    return choice;
}
