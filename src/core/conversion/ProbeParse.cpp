#include "core/conversion/ProbeParse.h"

#include "core/tasks/TimeText.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

namespace {

// The text before the first `mark`; empty when there is none.
QByteArray upTo(const QByteArray& text, char mark)
{
    const qsizetype at = text.indexOf(mark);
    return at < 0 ? QByteArray() : text.left(at);
}

// The text after the first `mark`; the text itself when there is none.
QByteArray after(const QByteArray& text, char mark)
{
    const qsizetype at = text.indexOf(mark);
    return at < 0 ? text : text.mid(at + 1);
}

} // namespace

ProbeFindings ParseProbeChunk(const QByteArray& chunk, const QString& path)
{
    const qsizetype nul = chunk.indexOf('\0');
    const QByteArray text = nul < 0 ? chunk : chunk.left(nul);
    const QByteArray pathBytes = path.toUtf8();
    const qsizetype pathLength = pathBytes.size();

    // Skip the echoed input path so that a path containing "Duration" or
    // "Video" cannot be mistaken for the encoder's own lines. Without the
    // echo, the parse starts one byte short of the path's length into the text.
    const qsizetype pathAt = pathLength == 0 ? -1 : text.indexOf(pathBytes);
    QByteArray rest = text.mid(pathAt >= 0 ? pathAt + pathLength : qMax<qsizetype>(pathLength - 1, 0));

    // "uration: 00:00:10.00, start: …" — drop up to the colon and the blank after it.
    rest = rest.mid(rest.indexOf("Duration") + 1);
    rest = rest.mid(rest.indexOf(':') + 2);

    ProbeFindings findings;
    findings.duration = QString::fromUtf8(upTo(rest, ','));
    rest = after(rest, ',');

    // "Video: codec, pixel format, 640x480, …": the size is the third field.
    const qsizetype video = rest.indexOf("Video");
    if (video >= 0)
        rest = rest.mid(video);
    rest = after(after(rest, ','), ',');
    findings.videoSize = QString::fromUtf8(upTo(rest, ','));
    return findings;
}

namespace {

// The fields of a stream line's description, cut at the commas that stand
// outside parentheses and brackets.
QList<QStringView> TopLevelFields(QStringView text)
{
    QList<QStringView> fields;
    int depth = 0;
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'(' || c == u'[')
            ++depth;
        else if ((c == u')' || c == u']') && depth > 0)
            --depth;
        else if (c == u',' && depth == 0) {
            fields << text.mid(from, i - from).trimmed();
            from = i + 1;
        }
    }
    fields << text.mid(from).trimmed();
    return fields;
}

// A number with an optional "k" (thousands), as "25", "29.97", "90k".
double RateValue(QStringView text)
{
    double scale = 1;
    if (text.endsWith(u'k')) {
        scale = 1000;
        text.chop(1);
    }
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? value * scale : 0;
}

int BitDepthOf(const QString& pixelFormat)
{
    static const QRegularExpression deep(QStringLiteral("(?:p|gray|y)(\\d{1,2})(?:le|be)$"));
    static const QRegularExpression packed(QStringLiteral("^p0(\\d\\d)(?:le|be)?$"));
    if (const QRegularExpressionMatch m = packed.match(pixelFormat); m.hasMatch())
        return m.captured(1).toInt();
    if (const QRegularExpressionMatch m = deep.match(pixelFormat); m.hasMatch())
        return m.captured(1).toInt();
    if (pixelFormat.startsWith(QStringLiteral("rgb48")) || pixelFormat.startsWith(QStringLiteral("rgba64")) ||
        pixelFormat.startsWith(QStringLiteral("bgr48")) || pixelFormat.startsWith(QStringLiteral("bgra64")))
        return 16;
    return pixelFormat.isEmpty() ? 0 : 8;
}

// The channels of a layout as ffmpeg names it ("stereo", "5.1(side)",
// "3 channels"); 0 for a field that names none.
int ChannelsOf(QStringView field)
{
    static const QHash<QString, int> layouts{
        {QStringLiteral("mono"), 1},   {QStringLiteral("stereo"), 2},    {QStringLiteral("2.1"), 3},
        {QStringLiteral("3.0"), 3},    {QStringLiteral("quad"), 4},      {QStringLiteral("4.0"), 4},
        {QStringLiteral("4.1"), 5},    {QStringLiteral("5.0"), 5},       {QStringLiteral("5.1"), 6},
        {QStringLiteral("6.0"), 6},    {QStringLiteral("6.1"), 7},       {QStringLiteral("7.0"), 7},
        {QStringLiteral("7.1"), 8},    {QStringLiteral("hexagonal"), 6}, {QStringLiteral("octagonal"), 8},
        {QStringLiteral("downmix"), 2}};
    const qsizetype open = field.indexOf(u'(');
    const QString name = field.left(open < 0 ? field.size() : open).trimmed().toString();
    if (const auto known = layouts.constFind(name); known != layouts.cend())
        return *known;
    if (name.endsWith(QStringLiteral(" channels")))
        return name.chopped(9).toInt();
    return 0;
}

// "yuv420p10le(tv, bt2020nc/bt2020/smpte2084, progressive)", or with the
// commas inside the parentheses gone, as the adapter writes it.
void ReadPixelField(QStringView field, ProbeStream& stream)
{
    const qsizetype open = field.indexOf(u'(');
    stream.pixelFormat = field.left(open < 0 ? field.size() : open).trimmed().toString();
    stream.bitDepth = BitDepthOf(stream.pixelFormat);
    if (open < 0)
        return;
    const QString inside = field.mid(open + 1).toString().remove(u')');
    if (inside.contains(QStringLiteral("top first")) || inside.contains(QStringLiteral("top coded first")))
        stream.fieldOrder = QStringLiteral("top first");
    else if (inside.contains(QStringLiteral("bottom first")) || inside.contains(QStringLiteral("bottom coded first")))
        stream.fieldOrder = QStringLiteral("bottom first");
    else if (inside.contains(QStringLiteral("progressive")))
        stream.fieldOrder = QStringLiteral("progressive");
    static const QStringList notColour{QStringLiteral("tv"),      QStringLiteral("pc"),         QStringLiteral("top"),
                                       QStringLiteral("bottom"),  QStringLiteral("first"),      QStringLiteral("coded"),
                                       QStringLiteral("swapped"), QStringLiteral("progressive")};
    const QStringList words = inside.split(QRegularExpression(QStringLiteral("[ ,]+")), Qt::SkipEmptyParts);
    for (const QString& word : words) {
        if (word == u"tv" || word == u"pc")
            stream.colorRange = word;
        const QStringList triple = word.split(u'/');
        if (triple.size() == 3) {
            stream.colorMatrix = triple.at(0);
            stream.colorPrimaries = triple.at(1);
            stream.colorTransfer = triple.at(2);
        } else if (triple.size() == 1 && !notColour.contains(word) && !word.startsWith(u'(')) {
            // One name for all three when they agree, as "bt709".
            stream.colorMatrix = stream.colorPrimaries = stream.colorTransfer = word;
        }
    }
}

// "Stream #0:1[0x101](fre): Audio: aac (LC), 44100 Hz, stereo, fltp (default)"
bool ReadStreamLine(QStringView line, ProbeStream& stream)
{
    static const QRegularExpression head(
        QStringLiteral("^Stream #\\d+:(\\d+)(?:\\[[^\\]]*\\])?(?:\\(([^)]*)\\))?: ([A-Za-z]+): (.*)$"));
    const QRegularExpressionMatch m = head.match(line.toString());
    if (!m.hasMatch())
        return false;
    stream.index = m.captured(1).toInt();
    stream.language = m.captured(2);
    if (stream.language == QStringLiteral("und"))
        stream.language.clear();
    const QString kind = m.captured(3);
    stream.kind = kind == QStringLiteral("Video")      ? ProbeStream::Kind::Video
                  : kind == QStringLiteral("Audio")    ? ProbeStream::Kind::Audio
                  : kind == QStringLiteral("Subtitle") ? ProbeStream::Kind::Subtitle
                                                       : ProbeStream::Kind::Other;
    QString description = m.captured(4).trimmed();
    // The dispositions close the line, each in its own parentheses.
    static const QRegularExpression disposition(QStringLiteral("\\s*\\(([a-z ]+)\\)$"));
    for (QRegularExpressionMatch d = disposition.match(description); d.hasMatch(); d = disposition.match(description)) {
        const QString flag = d.captured(1);
        if (flag == QStringLiteral("default"))
            stream.isDefault = true;
        else if (flag == QStringLiteral("attached pic"))
            stream.attachedPicture = true;
        else if (!QStringList{QStringLiteral("forced"), QStringLiteral("dub"), QStringLiteral("original"),
                              QStringLiteral("comment"), QStringLiteral("lyrics"), QStringLiteral("karaoke"),
                              QStringLiteral("hearing impaired"), QStringLiteral("visual impaired"),
                              QStringLiteral("clean effects"), QStringLiteral("timed thumbnails"),
                              QStringLiteral("captions"), QStringLiteral("descriptions"), QStringLiteral("metadata"),
                              QStringLiteral("dependent"), QStringLiteral("still image"),
                              QStringLiteral("non diegetic")}
                      .contains(flag))
            break; // part of the description itself, as "(LC)" of a codec
        description.chop(d.capturedLength());
    }
    const QList<QStringView> fields = TopLevelFields(description);
    const QStringView first = fields.value(0);
    const qsizetype blank = first.indexOf(u' ');
    stream.codec = first.left(blank < 0 ? first.size() : blank).toString();
    for (const QStringView field : fields.mid(1)) {
        if (field.endsWith(QStringLiteral(" kb/s")))
            stream.bitRate = int(RateValue(field.chopped(5)));
    }
    if (stream.kind == ProbeStream::Kind::Audio) {
        for (const QStringView field : fields.mid(1)) {
            if (field.endsWith(QStringLiteral(" Hz")))
                stream.sampleRate = int(RateValue(field.chopped(3)));
            else if (const int channels = ChannelsOf(field); channels > 0) {
                stream.channelLayout = field.toString();
                stream.channels = channels;
            }
        }
        return true;
    }
    if (stream.kind != ProbeStream::Kind::Video)
        return true;
    if (fields.size() > 1)
        ReadPixelField(fields.at(1), stream);
    static const QRegularExpression size(
        QStringLiteral("^(\\d+)x(\\d+)(?:\\s*\\[SAR [0-9:]+ DAR ([0-9]+:[0-9]+)\\])?"));
    for (const QStringView field : fields) {
        if (field.endsWith(QStringLiteral(" fps")))
            stream.fps = RateValue(field.chopped(4));
        else if (field.endsWith(QStringLiteral(" tbr")))
            stream.tbr = RateValue(field.chopped(4));
        else if (const QRegularExpressionMatch m = size.match(field); m.hasMatch() && stream.width == 0) {
            stream.width = m.captured(1).toInt();
            stream.height = m.captured(2).toInt();
            stream.displayAspect = m.captured(3);
        }
    }
    return true;
}

qsizetype IndentOf(QStringView line)
{
    qsizetype n = 0;
    while (n < line.size() && line.at(n) == u' ')
        ++n;
    return n;
}

} // namespace

ProbeFacts ParseProbeFacts(const QByteArray& output, const QString& path)
{
    const QByteArray pathBytes = path.toUtf8();
    const qsizetype pathAt = pathBytes.isEmpty() ? -1 : output.indexOf(pathBytes);
    const QString text = QString::fromUtf8(pathAt < 0 ? output : output.mid(pathAt + pathBytes.size()));

    ProbeFacts facts;
    // The metadata block being read: the file's (-1), a stream's (its place
    // in `streams`) or one that does not count (-2), with the indent of its
    // "Metadata:" line.
    int metadataOf = -2;
    qsizetype metadataIndent = -1;
    int lineNumber = 0;
    for (QStringView line : QStringView(text).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        // Only the first line holds the rest of the line the path was on.
        if (lineNumber++ == 0)
            continue;
        const qsizetype indent = IndentOf(line);
        const QStringView content = line.mid(indent);
        if (metadataIndent >= 0 && indent > metadataIndent) {
            const qsizetype colon = content.indexOf(u':');
            if (colon <= 0)
                continue;
            const QStringView key = content.left(colon).trimmed();
            const QString value = content.mid(colon + 1).trimmed().toString();
            if (metadataOf == -1 && key == u"creation_time")
                facts.hasCreationTime = true;
            else if (metadataOf >= 0 && key == u"title")
                facts.streams[metadataOf].title = value;
            else if (metadataOf >= 0 && key == u"rotate")
                facts.streams[metadataOf].rotation = value.toDouble();
            continue;
        }
        metadataIndent = -1;
        if (content == u"Metadata:") {
            metadataIndent = indent;
            // The file's block stands at the first indent, a stream's below
            // its line; a chapter's or a program's does not count.
            if (indent <= 2)
                metadataOf = -1;
            else if (metadataOf == -3 && !facts.streams.isEmpty())
                metadataOf = int(facts.streams.size() - 1);
            else
                metadataOf = -2;
            continue;
        }
        metadataOf = -2;
        if (content.startsWith(u"displaymatrix: rotation of ") && !facts.streams.isEmpty()) {
            // The side data of the stream above: "rotation of -90.00 degrees".
            const QStringView rest = content.mid(27);
            const qsizetype blank = rest.indexOf(u' ');
            facts.streams.last().rotation = rest.left(blank < 0 ? rest.size() : blank).toDouble();
        } else if (content.startsWith(u"Duration:")) {
            const QStringView length = content.mid(9).trimmed();
            facts.durationSeconds = TimeTextToSeconds(length.left(length.indexOf(u',')).toString());
            if (facts.durationSeconds < 0)
                facts.durationSeconds = 0;
            const qsizetype rate = content.indexOf(u"bitrate: ");
            if (rate >= 0) {
                const QStringView rest = content.mid(rate + 9);
                facts.bitRate = int(RateValue(rest.left(rest.indexOf(u' '))));
            }
            const qsizetype start = content.indexOf(u"start: ");
            if (start >= 0) {
                const QStringView rest = content.mid(start + 7);
                const qsizetype comma = rest.indexOf(u',');
                facts.startSeconds = rest.left(comma < 0 ? rest.size() : comma).toDouble();
            }
        } else if (content == u"Chapters:" || content.startsWith(u"Chapter #")) {
            facts.hasChapters = true;
        } else if (content.startsWith(u"Output #")) {
            break;
        } else {
            ProbeStream stream;
            if (ReadStreamLine(content, stream)) {
                facts.streams << stream;
                // Its metadata, if any, follows right under it.
                metadataOf = -3;
            }
        }
    }
    return facts;
}
