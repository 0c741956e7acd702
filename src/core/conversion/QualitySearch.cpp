#include "core/conversion/QualitySearch.h"

#include <algorithm>
#include <cmath>

std::optional<CrfScale> CrfScaleOf(const QString& encoder)
{
    if (encoder == QStringLiteral("libx264"))
        return CrfScale{10, 51, 23, 0.003};
    if (encoder == QStringLiteral("libx265"))
        return CrfScale{12, 51, 26, 0.003};
    if (encoder == QStringLiteral("libvpx-vp9"))
        return CrfScale{15, 63, 32, 0.002};
    return std::nullopt;
}

double TargetIn(QualityMetric metric, double ssimTarget)
{
    if (metric == QualityMetric::Ssim)
        return ssimTarget;
    // 0.98 -> 95, 0.96 -> 90, 0.94 -> 85, on one line, within 0..100.
    return std::clamp(95 + (ssimTarget - 0.98) * 250, 0.0, 100.0);
}

QualitySearch::QualitySearch(const CrfScale& scale, double target, int start, int maxTries)
    : m_scale(scale), m_target(target), m_start(std::clamp(start, scale.lowest, scale.highest)),
      m_maxTries(std::max(1, maxTries))
{
}

int QualitySearch::GuessStart(const CrfScale& scale, QualityMetric metric, double target)
{
    const double middle = metric == QualityMetric::Ssim ? 0.96 : 90;
    const double perStep = metric == QualityMetric::Ssim ? scale.scorePerStep : 1.0;
    const double guess = scale.good + (middle - target) / perStep;
    return std::clamp(int(std::lround(guess)), scale.lowest, scale.highest);
}

bool QualitySearch::tried(int crf) const
{
    return std::any_of(m_tries.cbegin(), m_tries.cend(), [crf](const QualityTry& t) { return t.crf == crf; });
}

int QualitySearch::clamp(double crf) const
{
    return std::clamp(int(std::floor(crf)), m_scale.lowest, m_scale.highest);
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

std::optional<int> QualitySearch::next() const
{
    if (m_tries.isEmpty())
        return m_start;
    if (m_tries.size() >= m_maxTries)
        return std::nullopt;
    const QualityTry* meeting = nearestMeeting();
    const QualityTry* missing = nearestMissing(meeting);
    // How far the score moves per step, from the two tries nearest the
    // target where they say something, else the scale's rule of thumb.
    double perStep = m_target > 1 ? 1.0 : m_scale.scorePerStep;
    int candidate = 0;
    if (meeting && missing) {
        if (missing->crf - meeting->crf <= 1)
            return std::nullopt;
        // Between the two: where the line through them crosses the target,
        // rounded towards the value that meets it.
        const double drop = meeting->score - missing->score;
        const double at = meeting->crf + (meeting->score - m_target) / drop * (missing->crf - meeting->crf);
        candidate = int(std::floor(at));
        if (candidate <= meeting->crf)
            return std::nullopt;
        candidate = std::min(candidate, missing->crf - 1);
    } else {
        const QualityTry* last = meeting ? meeting : missing;
        // The slope of the two tries on this side nearest the end reached.
        const QualityTry* other = nullptr;
        for (const QualityTry& t : m_tries) {
            if (&t != last && (t.score >= m_target) == (meeting != nullptr) &&
                (!other || std::abs(t.crf - last->crf) < std::abs(other->crf - last->crf)))
                other = &t;
        }
        if (other && other->crf != last->crf) {
            const double slope = (other->score - last->score) / double(last->crf - other->crf);
            // A flat or rising line says nothing sure: go to the end.
            perStep = slope > 1e-5 ? slope : 0;
        }
        if (meeting) {
            if (meeting->crf >= m_scale.highest)
                return std::nullopt;
            const double step = perStep > 0 ? (meeting->score - m_target) / perStep : m_scale.highest;
            candidate = std::max(meeting->crf + 1, clamp(meeting->crf + step));
        } else {
            if (missing->crf <= m_scale.lowest)
                return std::nullopt;
            const double step = perStep > 0 ? (m_target - missing->score) / perStep : m_scale.highest;
            // Rounded down: a little more quality than the line asks for,
            // so that the next try is likely to meet the target.
            candidate = std::min(missing->crf - 1, clamp(missing->crf - step));
        }
    }
    candidate = std::clamp(candidate, m_scale.lowest, m_scale.highest);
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
                                  .arg(meeting->crf)
                                  .arg(number(meeting->score), number(m_target))
                            : QStringLiteral("CRF %1 scores %2, the highest value that meets the target %3")
                                  .arg(meeting->crf)
                                  .arg(number(meeting->score), number(m_target));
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
        choice.reason = QStringLiteral("CRF %1, nothing was tried").arg(m_start);
        return choice;
    }
    choice.crf = best->crf;
    choice.at = *best;
    choice.outOfReach = true;
    choice.reason = QStringLiteral("the target %1 is out of reach: CRF %2 scores %3, the best tried")
                        .arg(number(m_target))
                        .arg(best->crf)
                        .arg(number(best->score));
    return choice;
}
