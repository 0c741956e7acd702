#include "core/conversion/FrameLimit.h"

#include <QRegularExpression>

QString FrameSizeRefusal(int width, int height)
{
    if (width <= MaxFrameSide && height <= MaxFrameSide)
        return QString();
    return QStringLiteral("The frames of this file are %1x%2; files wider or taller than %3 pixels are not converted.")
        .arg(width)
        .arg(height)
        .arg(MaxFrameSide);
}

namespace {

// Both sides as numbers; a side too long for an int is larger than any bound.
QString RefusalFor(const QString& width, const QString& height)
{
    bool wide = false;
    bool tall = false;
    const qlonglong w = width.toLongLong(&wide);
    const qlonglong h = height.toLongLong(&tall);
    const int shownWidth = wide && w < 1000000000 ? int(w) : 999999999;
    const int shownHeight = tall && h < 1000000000 ? int(h) : 999999999;
    return FrameSizeRefusal(shownWidth, shownHeight);
}

} // namespace

QString FrameSizeRefusalOf(const QString& videoSize)
{
    static const QRegularExpression size(QStringLiteral("^\\s*(\\d+)x(\\d+)(\\s|$)"));
    const QRegularExpressionMatch match = size.match(videoSize);
    return match.hasMatch() ? RefusalFor(match.captured(1), match.captured(2)) : QString();
}

QString InputFrameSizeRefusal(const QByteArray& output)
{
    QByteArray input = output;
    for (const char* end : {"Stream mapping:", "Output #"}) {
        const qsizetype at = input.indexOf(end);
        if (at >= 0)
            input.truncate(at);
    }
    // The size follows a comma and a blank; a codec's tag ("0x31637661")
    // or a pixel format's details ("yuv420p(tv, bt709)") never look so.
    static const QRegularExpression stream(
        QStringLiteral("Stream #\\d+:\\d+[^\\n]*: Video: [^\\n]*?, (\\d+)x(\\d+)[ ,\\r\\n]"));
    const QRegularExpressionMatch match = stream.match(QString::fromUtf8(input));
    return match.hasMatch() ? RefusalFor(match.captured(1), match.captured(2)) : QString();
}
