/*
 * Turns one answer of the probe worker into the findings a run of ffmpeg's probe would give for
 * the same file. ParseProbeWorkerAnswer reads the last line first: only a "done" line naming "ok"
 * goes on, one naming "unknown" marks a reader that is not allowed, and anything else leaves the
 * file unreadable. The "text" lines are then joined and read as ffmpeg's own text. After that, the
 * "format" and "stream" lines, split by Words, overwrite the facts that text gave, key by key and
 * per stream index.
 */
#include "core/conversion/ProbeWorkerAnswer.h"

#include <QHash>

namespace {

// A line's words: the keyword first, then each KEY=VALUE with its value
// unescaped; a bare word after the keyword counts as a key without value.
struct Words {
    QByteArray keyword;
    QHash<QByteArray, QString> values;

    explicit Words(const QByteArray& line)
    {
        // Split on single blanks, so two blanks in a row make an empty word, which goes in as an
        // empty key; a key named twice keeps its later value.
        const QList<QByteArray> words = line.split(' ');
        keyword = words.value(0);
        for (qsizetype i = 1; i < words.size(); ++i) {
            const QByteArray& word = words.at(i);
            // Only the first '=' splits, so "a=b=c" gives key "a" and value "b=c" before
            // unescaping.
            const qsizetype equals = word.indexOf('=');
            if (equals < 0)
                values.insert(word, QString());
            else
                values.insert(word.left(equals),
                              QString::fromUtf8(QByteArray::fromPercentEncoding(word.mid(equals + 1))));
        }
    }

    bool has(const char* key) const { return values.contains(key); }
    // Sets `field` when the line names the key; the text's reading stands otherwise.
    void take(const char* key, QString& field) const
    {
        if (has(key))
            field = values.value(key);
    }
    // A key that is absent or not a number leaves the field as it was, since converting an empty
    // value fails.
    void take(const char* key, double& field) const
    {
        bool ok = false;
        const double value = values.value(key).toDouble(&ok);
        if (ok)
            field = value;
    }
    void take(const char* key, int& field) const
    {
        bool ok = false;
        const int value = values.value(key).toInt(&ok);
        if (ok)
            field = value;
    }
    // Only the value "1" makes the field true; a bare key or any other value sets it false.
    void take(const char* key, bool& field) const
    {
        if (has(key))
            field = values.value(key) == QStringLiteral("1");
    }
};

ProbeStream::Kind KindOf(const QString& kind)
{
    if (kind == QStringLiteral("video"))
        return ProbeStream::Kind::Video;
    if (kind == QStringLiteral("audio"))
        return ProbeStream::Kind::Audio;
    if (kind == QStringLiteral("subtitle"))
        return ProbeStream::Kind::Subtitle;
    // Any other word, an empty one included, counts as Other.
    return ProbeStream::Kind::Other;
}

void ReadFormat(const Words& words, ProbeFacts& facts)
{
    words.take("name", facts.formatName);
    words.take("duration", facts.durationSeconds);
    words.take("start", facts.startSeconds);
    words.take("bit_rate", facts.bitRate);
    // A count above zero sets hasChapters, but a count of 0 never clears what the text already
    // found.
    int chapters = 0;
    words.take("chapters", chapters);
    facts.hasChapters = facts.hasChapters || chapters > 0;
    words.take("creation_time", facts.hasCreationTime);
}

void ReadStream(const Words& words, ProbeFacts& facts)
{
    bool ok = false;
    // A stream line without a readable, non-negative index is ignored whole.
    const int index = words.values.value("index").toInt(&ok);
    if (!ok || index < 0)
        return;
    ProbeStream* stream = nullptr;
    // Finds the stream the text already gave this index, so the worker's keys refine that entry
    // instead of adding a second one.
    for (ProbeStream& known : facts.streams) {
        if (known.index == index)
            stream = &known;
    }
    if (!stream) {
        facts.streams << ProbeStream();
        // The pointer is only used before anything else is appended to the list.
        stream = &facts.streams.last();
        stream->index = index;
    }
    // The kind changes only when the line names one; otherwise the text's reading stands.
    if (words.has("kind"))
        stream->kind = KindOf(words.values.value("kind"));
    words.take("codec", stream->codec);
    words.take("profile", stream->profile);
    words.take("language", stream->language);
    words.take("title", stream->title);
    words.take("default", stream->isDefault);
    words.take("attached_pic", stream->attachedPicture);
    words.take("bit_rate", stream->bitRate);
    words.take("start", stream->startSeconds);
    words.take("duration", stream->durationSeconds);
    words.take("pix_fmt", stream->pixelFormat);
    words.take("bit_depth", stream->bitDepth);
    words.take("width", stream->width);
    words.take("height", stream->height);
    words.take("sar", stream->sampleAspect);
    words.take("dar", stream->displayAspect);
    words.take("rate_mode", stream->frameRateMode);
    words.take("fps", stream->fps);
    words.take("tbr", stream->tbr);
    words.take("field_order", stream->fieldOrder);
    words.take("range", stream->colorRange);
    words.take("matrix", stream->colorMatrix);
    words.take("primaries", stream->colorPrimaries);
    words.take("transfer", stream->colorTransfer);
    words.take("rotation", stream->rotation);
    words.take("sample_rate", stream->sampleRate);
    words.take("channels", stream->channels);
    words.take("channel_layout", stream->channelLayout);
}

} // namespace

bool IsProbeWorkerAnswerEnd(const QByteArray& line)
{
    // "done" alone or followed by words; a word such as "doner" does not end the answer.
    return line == "done" || line.startsWith("done ");
}

ProbeWorkerAnswer ParseProbeWorkerAnswer(const QList<QByteArray>& lines, const QString& path)
{
    ProbeWorkerAnswer answer;
    // An empty answer is read as an empty line, whose keyword is not "done", so the file counts as
    // unreadable.
    const Words done(lines.isEmpty() ? QByteArray() : lines.last());
    if (done.keyword != "done")
        return answer;
    // "unknown" is checked before "ok", so a line naming both counts as UnknownKind.
    if (done.has("unknown")) {
        answer.outcome = ProbeWorkerAnswer::Outcome::UnknownKind;
        return answer;
    }
    if (!done.has("ok"))
        return answer;
    answer.outcome = ProbeWorkerAnswer::Outcome::Ok;

    // The description first, read as the text of ffmpeg's own probe is, so
    // that what a probe finds is the same whichever way it went.
    QByteArray text;
    for (const QByteArray& line : lines) {
        // mid(5) drops "text " with its blank; a bare "text" adds an empty line, keeping the lines
        // in place.
        if (line == "text" || line.startsWith("text "))
            text += QByteArray::fromPercentEncoding(line.mid(5)) + '\n';
    }
    answer.findings = ParseProbeChunk(text, path);
    answer.findings.facts = ParseProbeFacts(text, path);
    ProbeFacts& facts = answer.findings.facts;
    // These lines are read after the text, so where both give a value, the worker's wins.
    for (const QByteArray& line : lines) {
        const Words words(line);
        if (words.keyword == "format")
            ReadFormat(words, facts);
        else if (words.keyword == "stream")
            ReadStream(words, facts);
    }
    facts.fromWorker = true;
    return answer;
}
