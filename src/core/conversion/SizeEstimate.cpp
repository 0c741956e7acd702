/*
 * Estimates a task's output size, either from the bit rates its switches ask for or from the
 * encoded samples of a quality try scaled to the clip's length. It also builds the log line that
 * sets the real size against the estimate.
 */
#include "core/conversion/SizeEstimate.h"

#include <algorithm>
#include <cmath>

double BitRateOf(const QString& text)
{
    QString number = text.trimmed();
    double scale = 1;
    // "k" counts in either case, and "M" only in upper case: "128k" gives 128000, "2M" gives
    // 2000000, and "2m" fails to parse and gives 0.
    if (number.endsWith(u'k', Qt::CaseInsensitive)) {
        scale = 1000;
        number.chop(1);
    } else if (number.endsWith(u'M')) {
        scale = 1000 * 1000;
        number.chop(1);
    }
    bool ok = false;
    const double value = number.toDouble(&ok);
    return ok && value > 0 ? value * scale : 0;
}

// When a switch repeats, the last value wins. A name given as the final argument has no value and
// is skipped.
QString LastValueOf(const QStringList& arguments, const QStringList& names)
{
    QString value;
    for (qsizetype i = 0; i + 1 < arguments.size(); ++i) {
        if (names.contains(arguments.at(i)))
            value = arguments.at(i + 1);
    }
    return value;
}

double AudioBitRate(const QStringList& arguments)
{
    if (arguments.contains(QStringLiteral("-an")))
        return 0;
    const double asked = BitRateOf(LastValueOf(arguments, {QStringLiteral("-b:a"), QStringLiteral("-ab")}));
    // 128 kb/s is assumed when no audio rate is given or it cannot be read.
    return asked > 0 ? asked : 128000;
}

std::optional<TaskEstimate> EstimateFromBitRates(const QStringList& arguments, double clipLength, bool hasAudio)
{
    const double video = BitRateOf(LastValueOf(arguments, {QStringLiteral("-b:v"), QStringLiteral("-vb")}));
    if (video <= 0 || clipLength <= 0 || arguments.contains(QStringLiteral("-vn")))
        return std::nullopt;
    TaskEstimate estimate;
    // For example, "-b:v 1000k" with audio at 128k over 60 s gives 1128000 × 60 / 8 = 8460000
    // bytes; no time is estimated here.
    estimate.bytes = qint64(std::llround((video + (hasAudio ? AudioBitRate(arguments) : 0)) * clipLength / 8));
    return estimate;
}

std::optional<TaskEstimate> EstimateFromTry(const QualityTry& at, double clipLength, double audioBitRate,
                                            int keyframeInterval)
{
    if (at.seconds <= 0 || clipLength <= 0)
        return std::nullopt;
    TaskEstimate estimate;
    const double scale = clipLength / at.seconds;
    double picture = double(at.bytes) * scale;
    // Each sample's leading keyframe is one the whole file has only every `keyframeInterval`
    // frames. Those bytes are taken out of the scaled total and added back once for each interval.
    // For example, a 12 s try scaled to 600 s (×50), with 1000000 bytes, 300000 of them keyframes,
    // over 4 samples and 288 frames: 14400 frames make 58 keyframes, so 700000 × 50 + 75000 × 58 =
    // 39350000.
    if (at.keyframeBytes > 0 && at.samples > 0 && at.frames > 0 && at.keyframeBytes < at.bytes) {
        const double frames = double(at.frames) * scale;
        const double keyframes = std::max(1.0, std::ceil(frames / std::max(1, keyframeInterval)));
        picture = double(at.bytes - at.keyframeBytes) * scale + double(at.keyframeBytes) / at.samples * keyframes;
    }
    // The container indexes every frame (its size, its place, its times):
    // some 13 bytes a frame in MP4 with B-frames, about as much in
    // Matroska's block headers. Next to nothing for most files, but a fifth
    // or a third of a still picture's.
    constexpr double ContainerPerFrame = 13;
    if (at.frames > 0)
        picture += ContainerPerFrame * double(at.frames) * scale;
    estimate.bytes = qint64(std::llround(picture + audioBitRate * clipLength / 8));
    if (at.encodeSeconds > 0)
        estimate.seconds = at.encodeSeconds * scale;
    return estimate;
}

int KeyframeInterval(const QStringList& arguments)
{
    bool ok = false;
    const int asked = LastValueOf(arguments, {QStringLiteral("-g")}).toInt(&ok);
    // 250 is used when "-g" is absent, unreadable or not positive.
    return ok && asked > 0 ? asked : 250;
}

QString SizeLine(qint64 bytes, const std::optional<TaskEstimate>& estimate)
{
    QString line = QStringLiteral("Output size: %1 bytes").arg(bytes);
    if (estimate && estimate->bytes > 0) {
        // The sign is added only for growth, since a negative number already prints its own:
        // 1050000 against 1000000 shows "+5.0%". The comparison is left out when the estimate is
        // 0, which also avoids dividing by it.
        const double off = (double(bytes) / double(estimate->bytes) - 1) * 100;
        line += QStringLiteral(" (estimated %1 bytes, %2%3%)")
                    .arg(estimate->bytes)
                    .arg(off >= 0 ? QStringLiteral("+") : QString())
                    .arg(off, 0, 'f', 1);
    }
    return line;
}
