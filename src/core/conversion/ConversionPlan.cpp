/*
 * Decides for each task whether the input is copied into the profile's container as it is, has
 * only its sound converted, is converted, or is skipped, and builds the encoder's switches, a size
 * estimate and the checks on a copy's result. WantsOf reads the profile's switches into
 * ProfileWants, and CopyRulesOf gives the codecs a container holds as they are. PlanTask sets both
 * against the probe's streams and returns a TaskPlan with its reason line. PlanSwitches turns that
 * plan into switches: a plain copy of every stream for Copy, and ChooseConversion's output
 * otherwise, which EstimatedBytes then reads back. CopiedOutputFacts and CopiedOutputProblem judge
 * a finished copy from the output section of ffmpeg's log and its last progress time.
 */
#include "core/conversion/ConversionPlan.h"

#include "core/conversion/ConversionChoices.h"
#include "core/conversion/ProgressParse.h"
#include "core/tasks/TimeText.h"

#include <QHash>
#include <QSet>

#include <cmath>

namespace {

// What the profile asks for, read from its switches. An empty text asks
// for nothing.
struct ProfileWants {
    QString videoCodec; // the encoder, as "libx264"
    QString audioCodec;
    QString size; // "1280x720"
    QString rate; // "30000/1001"
    QString videoBitRate;
    QString aspect;
    QString pixelFormat;
    QString audioBitRate;
    QString sampleRate;
    QString channels;
    QStringList videoFilters;
    QStringList audioFilters;
    // Set by -vn, -an or -sn anywhere in the switches; PlanTask converts when any of them is set,
    // since a copy keeps every track.
    bool noVideo = false;
    bool noAudio = false;
    bool noSubtitles = false;
    // Switches a plan does not know: only a conversion does what they ask.
    QStringList unknown;
    // What the container is told, which a copy is told too.
    QStringList muxer;
};

// Switches that only tune an encoder: a copy has none to tune.
bool IsEncoderTuning(const QString& name)
{
    // A switch found here takes the next word as its value and is kept out of unknown, so a
    // profile that only tunes its encoder can still be copied; PlanSwitches drops the same names,
    // except -threads, -q:a and -deadline, from an audio-only conversion.
    static const QSet<QString> tuning{
        QStringLiteral("-preset"),    QStringLiteral("-g"),           QStringLiteral("-crf"),
        QStringLiteral("-row-mt"),    QStringLiteral("-cpu-used"),    QStringLiteral("-tune"),
        QStringLiteral("-threads"),   QStringLiteral("-q:v"),         QStringLiteral("-q:a"),
        QStringLiteral("-profile:v"), QStringLiteral("-level"),       QStringLiteral("-keyint_min"),
        QStringLiteral("-deadline"),  QStringLiteral("-x264-params"), QStringLiteral("-x265-params")};
    return tuning.contains(name);
}

// Switches that take no value, so WantsOf moves straight on to the next word; -dn and -bitexact
// are passed over without changing the wants.
bool IsFlag(const QString& name)
{
    return name == u"-vn" || name == u"-an" || name == u"-sn" || name == u"-dn" || name == u"-bitexact";
}

// The one place the profile's chosen values are read: the switches its rows
// come to.
ProfileWants WantsOf(const QStringList& options)
{
    ProfileWants wants;
    // A repeated switch overwrites the earlier value, as ffmpeg takes the last one given, so "-c:v
    // libx264 … -c:v copy" leaves videoCodec as "copy".
    for (qsizetype i = 0; i < options.size(); ++i) {
        const QString& name = options.at(i);
        if (IsFlag(name)) {
            wants.noVideo = wants.noVideo || name == u"-vn";
            wants.noAudio = wants.noAudio || name == u"-an";
            wants.noSubtitles = wants.noSubtitles || name == u"-sn";
            continue;
        }
        static const QSet<QString> withValue{QStringLiteral("-vf"),       QStringLiteral("-filter:v"),
                                             QStringLiteral("-af"),       QStringLiteral("-filter:a"),
                                             QStringLiteral("-movflags"), QStringLiteral("-tag:v")};
        // Built on each pass rather than kept static, because its values point into this call's
        // wants.
        const QHash<QString, QString*> fields{{QStringLiteral("-c:v"), &wants.videoCodec},
                                              {QStringLiteral("-vcodec"), &wants.videoCodec},
                                              {QStringLiteral("-codec:v"), &wants.videoCodec},
                                              {QStringLiteral("-c:a"), &wants.audioCodec},
                                              {QStringLiteral("-acodec"), &wants.audioCodec},
                                              {QStringLiteral("-codec:a"), &wants.audioCodec},
                                              {QStringLiteral("-s"), &wants.size},
                                              {QStringLiteral("-r"), &wants.rate},
                                              {QStringLiteral("-b:v"), &wants.videoBitRate},
                                              {QStringLiteral("-aspect"), &wants.aspect},
                                              {QStringLiteral("-pix_fmt"), &wants.pixelFormat},
                                              {QStringLiteral("-b:a"), &wants.audioBitRate},
                                              {QStringLiteral("-ar"), &wants.sampleRate},
                                              {QStringLiteral("-ac"), &wants.channels}};
        const bool known = fields.contains(name) || withValue.contains(name) || IsEncoderTuning(name);
        // A known switch always takes the next word; an unknown one takes it only when that word
        // does not begin with '-', so "-foo -c:v libx264" reads -foo as a flag and "-foo 3" as a
        // switch with a value.
        const bool takesValue = i + 1 < options.size() && (known || !options.at(i + 1).startsWith(u'-'));
        const QString value = takesValue ? options.at(++i) : QString();
        // A name not in the table gives a null pointer, which falls through to the filter, muxer
        // and unknown branches.
        if (QString* field = fields.value(name)) {
            *field = value;
        } else if (name == u"-vf" || name == u"-filter:v") {
            // The chain is split into its filters so VideoMisfit can judge each one; a later -vf
            // replaces an earlier chain whole.
            wants.videoFilters = value.split(u',', Qt::SkipEmptyParts);
        } else if (name == u"-af" || name == u"-filter:a") {
            wants.audioFilters = value.split(u',', Qt::SkipEmptyParts);
        } else if (name == u"-movflags" || name == u"-tag:v") {
            // Kept with their values, because PlanSwitches hands these to a copy as they are.
            wants.muxer << name << value;
        } else if (!IsEncoderTuning(name)) {
            // Only the name is kept, for PlanTask's reason; tuning switches go neither here nor
            // into any field.
            wants.unknown << name;
        }
    }
    return wants;
}

// The codec an encoder makes, as a probe names it.
QString CodecOfEncoder(const QString& encoder)
{
    // Maps an encoder to the codec name the probe reports, so VideoMisfit and AudioMisfit can
    // compare it with the input; an encoder not listed counts as its own codec name, as "mpeg4" or
    // "aac", and "copy" stays "copy".
    static const QHash<QString, QString> codecs{
        {QStringLiteral("libx264"), QStringLiteral("h264")},      {QStringLiteral("libx265"), QStringLiteral("hevc")},
        {QStringLiteral("libvpx-vp9"), QStringLiteral("vp9")},    {QStringLiteral("libvpx"), QStringLiteral("vp8")},
        {QStringLiteral("libaom-av1"), QStringLiteral("av1")},    {QStringLiteral("libsvtav1"), QStringLiteral("av1")},
        {QStringLiteral("msmpeg4"), QStringLiteral("msmpeg4v3")}, {QStringLiteral("libmp3lame"), QStringLiteral("mp3")},
        {QStringLiteral("libvorbis"), QStringLiteral("vorbis")},  {QStringLiteral("libopus"), QStringLiteral("opus")},
        {QStringLiteral("libfdk_aac"), QStringLiteral("aac")}};
    return codecs.value(encoder, encoder);
}

// A codec as the window names it.
QString CodecText(const QString& codec)
{
    static const QHash<QString, QString> names{{QStringLiteral("h264"), QStringLiteral("H.264")},
                                               {QStringLiteral("hevc"), QStringLiteral("H.265")},
                                               {QStringLiteral("mpeg4"), QStringLiteral("MPEG-4")},
                                               {QStringLiteral("aac"), QStringLiteral("AAC")},
                                               {QStringLiteral("mp3"), QStringLiteral("MP3")},
                                               {QStringLiteral("ac3"), QStringLiteral("AC-3")},
                                               {QStringLiteral("eac3"), QStringLiteral("E-AC-3")},
                                               {QStringLiteral("vorbis"), QStringLiteral("Vorbis")},
                                               {QStringLiteral("opus"), QStringLiteral("Opus")},
                                               {QStringLiteral("flac"), QStringLiteral("FLAC")},
                                               {QStringLiteral("vp8"), QStringLiteral("VP8")},
                                               {QStringLiteral("vp9"), QStringLiteral("VP9")},
                                               {QStringLiteral("av1"), QStringLiteral("AV1")},
                                               {QStringLiteral("wmv1"), QStringLiteral("WMV 7")},
                                               {QStringLiteral("wmv2"), QStringLiteral("WMV 8")},
                                               {QStringLiteral("wmav1"), QStringLiteral("WMA 1")},
                                               {QStringLiteral("wmav2"), QStringLiteral("WMA 2")},
                                               {QStringLiteral("pcm_s16le"), QStringLiteral("PCM")},
                                               {QStringLiteral("msmpeg4v3"), QStringLiteral("MS MPEG-4")}};
    // A codec not listed is shown upper-cased, "dts" as "DTS".
    return names.value(codec, codec.toUpper());
}

// What a container holds as it is, copied: its codecs of each kind.
struct CopyRules {
    QString name; // "MP4"
    bool holdsVideo = true;
    QSet<QString> video;
    QSet<QString> audio;
    QSet<QString> subtitles;
    // A picture's turn is kept (a display matrix); ffmpeg writes none into
    // the others.
    bool rotation = false;
};

CopyRules CopyRulesOf(const QString& profileExt)
{
    // Only the type after an optional leading dot counts, in any case, so ".MKV" and "mkv" give
    // the same rules.
    const QString type = profileExt.mid(profileExt.startsWith(u'.') ? 1 : 0).toLower();
    CopyRules rules;
    rules.name = type.toUpper();
    const auto set = [](std::initializer_list<const char*> names) {
        QSet<QString> codecs;
        for (const char* name : names)
            codecs.insert(QString::fromLatin1(name));
        return codecs;
    };
    if (type == u"mp4" || type == u"m4v" || type == u"mov" || type == u"3gp") {
        rules.video = set({"h264", "hevc", "mpeg4", "av1", "vp9", "mjpeg", "png"});
        rules.audio = set({"aac", "mp3", "ac3", "eac3", "alac"});
        // Of the MP4 family, only MOV also holds PCM sound.
        if (type == u"mov")
            rules.audio += set({"pcm_s16le", "pcm_s24le", "pcm_s16be"});
        rules.subtitles = set({"mov_text"});
        rules.rotation = true;
    } else if (type == u"mkv") {
        rules.video = set({"h264", "hevc", "mpeg4", "av1", "vp8", "vp9", "mpeg2video", "mjpeg", "png", "theora"});
        rules.audio = set({"aac", "mp3", "ac3", "eac3", "dts", "truehd", "flac", "opus", "vorbis", "alac", "pcm_s16le",
                           "pcm_s24le", "mp2"});
        rules.subtitles = set({"subrip", "ass", "ssa", "webvtt", "hdmv_pgs_subtitle", "dvd_subtitle", "dvb_subtitle"});
    } else if (type == u"webm") {
        rules.video = set({"vp8", "vp9", "av1"});
        rules.audio = set({"opus", "vorbis"});
        rules.subtitles = set({"webvtt"});
    } else if (type == u"avi") {
        rules.video = set({"mpeg4", "h264", "msmpeg4v3", "mjpeg"});
        rules.audio = set({"mp3", "ac3", "pcm_s16le", "mp2"});
    } else if (type == u"wmv" || type == u"asf") {
        rules.video = set({"wmv1", "wmv2"});
        rules.audio = set({"wmav1", "wmav2"});
    } else {
        // Any other type, the sound-only ones among them, holds no copied picture and has empty
        // sets, so PlanTask converts its tasks before it looks at any stream.
        rules.holdsVideo = false;
    }
    return rules;
}

QString TrackName(const ProbeStream& s)
{
    const char* kind = s.kind == ProbeStream::Kind::Video      ? "picture"
                       : s.kind == ProbeStream::Kind::Audio    ? "sound"
                       : s.kind == ProbeStream::Kind::Subtitle ? "subtitle"
                                                               : "data";
    // Reads as "the sound track 0:2 (aac)" inside a Convert reason.
    return QStringLiteral("the %1 track 0:%2 (%3)").arg(QLatin1String(kind)).arg(s.index).arg(s.codec);
}

bool IsTurnedSideways(const ProbeStream& video)
{
    // The turn is rounded to quarter turns with its sign dropped: -90 and 270 give 1 and 3,
    // sideways; 180 gives 2, upright; 45 rounds up to 1.
    const long quarter = std::lround(std::fabs(video.rotation) / 90.0);
    return quarter % 2 == 1;
}

// "1500k", "1.5M", "128000" in kb/s; 0 for "0" or anything else.
double KilobitsOf(const QString& text)
{
    QString number = text.trimmed();
    // A bare number is bits per second, so "128000" gives 128; "k" or "K" means kb/s and an
    // upper-case "M" thousands of them, so "1.5M" gives 1500. Text that does not parse, "1.5m"
    // included, gives 0, which the misfit checks treat as no rate asked and EstimatedBytes as no
    // estimate.
    double scale = 0.001;
    if (number.endsWith(u'k') || number.endsWith(u'K')) {
        scale = 1;
        number.chop(1);
    } else if (number.endsWith(u'M')) {
        scale = 1000;
        number.chop(1);
    }
    bool ok = false;
    const double value = number.toDouble(&ok);
    return ok ? value * scale : 0;
}

double RateOf(const QString& text)
{
    // "30000/1001" gives 29.97 and a plain "25" gives 25; a zero or unreadable denominator gives
    // 0, far from any real rate in VideoMisfit.
    const qsizetype slash = text.indexOf(u'/');
    if (slash < 0)
        return text.toDouble();
    const double below = text.mid(slash + 1).toDouble();
    return below > 0 ? text.left(slash).toDouble() / below : 0;
}

// An encoder lands a little above its target on average.
constexpr double BitRateAllowance = 1.05;

// Why the picture `video` is not what the profile would make of it, in the
// words after "Convert: "; empty when it fits.
QString VideoMisfit(const ProbeStream& video, const ProbeFacts& facts, const ProfileWants& wants,
                    const CopyRules& rules)
{
    // The checks run in a fixed order and the first that fails becomes the reason, so a video of
    // the wrong codec is never reported for its size.
    const QString codec = CodecOfEncoder(wants.videoCodec);
    // An empty or "copy" codec asks for nothing, and either one keeps the input's codec.
    if (!wants.videoCodec.isEmpty() && wants.videoCodec != u"copy" && codec != video.codec)
        return QStringLiteral("the profile asks for %1, the video is %2").arg(CodecText(codec), CodecText(video.codec));
    if (!rules.video.contains(video.codec))
        return QStringLiteral("%1 files cannot hold %2 video as it is").arg(rules.name, CodecText(video.codec));
    // Any non-zero turn counts, 180 degrees included, in a container whose rules hold none.
    if (video.rotation != 0 && !rules.rotation)
        return QStringLiteral("the video is turned %1 degrees, which %2 files cannot hold")
            .arg(video.rotation)
            .arg(rules.name);
    // The size is compared as the picture is shown: a 1920x1080 stream turned 90 degrees is
    // 1080x1920, so a profile set to "-s 1080x1920" fits it. The comparison is of text, so the
    // profile's size matches only when written as width x height.
    const bool sideways = IsTurnedSideways(video);
    const int shownWidth = sideways ? video.height : video.width;
    const int shownHeight = sideways ? video.width : video.height;
    const QString shown = QStringLiteral("%1x%2").arg(shownWidth).arg(shownHeight);
    if (!wants.size.isEmpty() && wants.size != shown)
        return QStringLiteral("the profile asks for %1, the video is %2%3")
            .arg(wants.size, shown, sideways ? QStringLiteral(" as turned") : QString());
    if (!wants.rate.isEmpty()) {
        const double rate = RateOf(wants.rate);
        // A varying rate is a misfit even when its average matches: an fps of 27.5 against a tbr
        // of 30 differs by 2.5, which is over 0.005 × 30 = 0.15.
        const bool varies = video.tbr > 0 && std::abs(video.fps - video.tbr) > 0.005 * video.tbr;
        // The asked rate must be met within 0.01: 30000/1001 gives 29.97003, which fits an fps of
        // 29.97.
        if (video.fps <= 0 || std::abs(video.fps - rate) > 0.01 || varies)
            return QStringLiteral("the profile asks for %1 fps, the video has %2")
                .arg(QString::number(rate, 'g', 6), video.fps <= 0 ? QStringLiteral("a rate not known")
                                                    : varies
                                                        ? QStringLiteral("a varying rate")
                                                        : QString::number(video.fps, 'g', 6) + QStringLiteral(" fps"));
    }
    const double asked = KilobitsOf(wants.videoBitRate);
    if (asked > 0) {
        // A file's overall rate holds the picture's, where the stream names none.
        const int known = video.bitRate > 0 ? video.bitRate : facts.bitRate;
        if (known <= 0)
            return QStringLiteral("the profile asks for %1 kbps, the video's bit rate is not known").arg(asked);
        // An unknown rate is a misfit rather than a pass. With the 5% allowance, 1000k accepts a
        // source of up to 1050 kb/s, and 1051 converts.
        if (known > asked * BitRateAllowance)
            return QStringLiteral("the profile asks for %1 kbps, the video has %2 kbps").arg(asked).arg(known);
    }
    // Aspect and pixel format are compared as text with what the probe reports, so an unreported
    // value never matches a set one.
    if (!wants.aspect.isEmpty() && wants.aspect != video.displayAspect)
        return QStringLiteral("the profile asks for the aspect %1, the video is %2")
            .arg(wants.aspect, video.displayAspect.isEmpty() ? QStringLiteral("not known") : video.displayAspect);
    if (!wants.pixelFormat.isEmpty() && wants.pixelFormat != video.pixelFormat)
        return QStringLiteral("the profile asks for the pixel format %1, the video is %2")
            .arg(wants.pixelFormat, video.pixelFormat.isEmpty() ? QStringLiteral("not known") : video.pixelFormat);
    // Only two filters are passed for a source that already fits: the even-size scale, which
    // changes only an odd width or height, and yadif or bwdif with deint=interlaced, which is
    // passed only for a progressive source. Any other filter, or one of these written another way,
    // is a misfit.
    for (const QString& filter : wants.videoFilters) {
        if (filter == u"scale=trunc(iw/2)*2:trunc(ih/2)*2") {
            // A 1921x1080 source would be scaled to 1920x1080, so it converts; a 1920x1080 source
            // is left as it is.
            if (video.width % 2 != 0 || video.height % 2 != 0)
                return QStringLiteral("the profile makes the odd size %1x%2 even").arg(video.width).arg(video.height);
        } else if (filter == u"yadif=deint=interlaced" || filter == u"bwdif=deint=interlaced") {
            if (video.fieldOrder != u"progressive")
                return video.fieldOrder.isEmpty()
                           ? QStringLiteral("the profile deinterlaces, and the video's field order is not known")
                           : QStringLiteral("the profile deinterlaces, the video is interlaced (%1)")
                                 .arg(video.fieldOrder);
        } else {
            return QStringLiteral("the profile filters the picture (%1)").arg(filter);
        }
    }
    return QString();
}

QString AudioMisfit(const ProbeStream& audio, const ProfileWants& wants, const CopyRules& rules)
{
    // Same order as VideoMisfit: codec, container, bit rate, sample rate, channels, then filters,
    // with the first failure reported.
    const QString codec = CodecOfEncoder(wants.audioCodec);
    if (!wants.audioCodec.isEmpty() && wants.audioCodec != u"copy" && codec != audio.codec)
        return QStringLiteral("the profile asks for %1, the sound is %2").arg(CodecText(codec), CodecText(audio.codec));
    if (!rules.audio.contains(audio.codec))
        return QStringLiteral("%1 files cannot hold %2 sound as it is").arg(rules.name, CodecText(audio.codec));
    const double asked = KilobitsOf(wants.audioBitRate);
    if (asked > 0) {
        // Unlike the picture's, no file-wide rate stands in for an unknown sound rate, so a set
        // -b:a against an unreported rate converts.
        if (audio.bitRate <= 0)
            return QStringLiteral("the profile asks for %1 kbps of sound, the sound's bit rate is not known")
                .arg(asked);
        if (audio.bitRate > asked * BitRateAllowance)
            return QStringLiteral("the profile asks for %1 kbps of sound, the sound has %2 kbps")
                .arg(asked)
                .arg(audio.bitRate);
    }
    // The profile's values are read as whole numbers: "44100" against a 48000 Hz source converts,
    // and text that is not a number reads as 0.
    if (!wants.sampleRate.isEmpty() && wants.sampleRate.toInt() != audio.sampleRate)
        return QStringLiteral("the profile asks for %1 Hz, the sound has %2 Hz")
            .arg(wants.sampleRate)
            .arg(audio.sampleRate);
    if (!wants.channels.isEmpty() && wants.channels.toInt() != audio.channels)
        return QStringLiteral("the profile asks for %1 channels, the sound has %2")
            .arg(wants.channels,
                 audio.channels > 0 ? QString::number(audio.channels) : QStringLiteral("a number not known"));
    // No sound filter is passed as harmless, so any one at all converts.
    if (!wants.audioFilters.isEmpty())
        return QStringLiteral("the profile filters the sound (%1)").arg(wants.audioFilters.join(u','));
    return QString();
}

// The picture a conversion converts: the first moving one, else a cover.
const ProbeStream* MainPicture(const ProbeFacts& facts)
{
    // Makes the same pick as ChooseConversion: streams [cover 0:0, video 0:1, video 0:2] give 0:1,
    // and a file of covers alone gives its first cover, which PlanTask will not copy.
    const ProbeStream* video = nullptr;
    for (const ProbeStream& s : facts.streams) {
        if (s.kind == ProbeStream::Kind::Video && (!video || (video->attachedPicture && !s.attachedPicture)))
            video = &s;
    }
    return video;
}

bool StartsInside(const ltvItemData& task)
{
    // A negative start means no start was set. A start equal to the source's own start cuts
    // nothing, so a copy needs no keyframe cut.
    return task.ClipStartSec >= 0 && task.ClipStartSec != task.SourceStartSec;
}

bool IsClipped(const ltvItemData& task)
{
    // Also clipped when a set length differs from the whole duration, both compared exactly;
    // EstimatedBytes then sizes the output by the clip's length.
    return StartsInside(task) || (task.ClipLengthSec >= 0 && task.ClipLengthSec != task.DurationSec);
}

TaskPlan Convert(const QString& why)
{
    // keyframeCut is false for every conversion.
    return {PlanAction::Convert, QStringLiteral("Convert: ") + why, false};
}

} // namespace

// Lower-case names, as "audio-only", where PlanActionText gives the window's capitalised words; a
// value outside the four gives an empty text.
QString PlanActionName(PlanAction action)
{
    switch (action) {
    case PlanAction::Copy:
        return QStringLiteral("copy");
    case PlanAction::AudioOnly:
        return QStringLiteral("audio-only");
    case PlanAction::Convert:
        return QStringLiteral("convert");
    case PlanAction::Skip:
        return QStringLiteral("skip");
    }
    return QString();
}

QString PlanActionText(PlanAction action)
{
    switch (action) {
    case PlanAction::Copy:
        return QStringLiteral("Copy");
    case PlanAction::AudioOnly:
        return QStringLiteral("Audio only");
    case PlanAction::Convert:
        return QStringLiteral("Convert");
    case PlanAction::Skip:
        return QStringLiteral("Skip");
    }
    return QString();
}

TaskPlan PlanTask(const ProbeFacts& facts, const ltvItemData& task, const QStringList& options,
                  const QString& profileExt, const PlanPreferences& preferences, bool alreadyConverted)
{
    // The checks run from the general to the per-stream ones and the first that holds decides, so
    // a task whose output already exists is skipped before its streams are looked at.
    if (preferences.skipConverted && alreadyConverted)
        return {PlanAction::Skip, QStringLiteral("Skip: its finished output is already there"), false};
    if (!preferences.copyWhenFits)
        return Convert(QStringLiteral("\"Copy streams that already fit\" is off"));
    const ProbeStream* video = MainPicture(facts);
    const ProfileWants wants = WantsOf(options);
    const CopyRules rules = CopyRulesOf(profileExt);
    // Checked before the streams, so an output without a copyable picture converts even when the
    // probe learned nothing.
    if (!rules.holdsVideo)
        return Convert(QStringLiteral("%1 files are made by converting").arg(rules.name));
    if (facts.streams.isEmpty())
        return Convert(QStringLiteral("what the input holds is not known"));
    // A copy maps every track, so a profile that drops any kind must convert; the reason names the
    // picture first, then the sound, then the subtitles.
    if (wants.noVideo || wants.noAudio || wants.noSubtitles)
        return Convert(QStringLiteral("the profile leaves out the %1")
                           .arg(wants.noVideo   ? QStringLiteral("picture")
                                : wants.noAudio ? QStringLiteral("sound")
                                                : QStringLiteral("subtitles")));
    // Only the first unknown switch is named.
    if (!wants.unknown.isEmpty())
        return Convert(QStringLiteral("the profile sets %1, which only a conversion does").arg(wants.unknown.first()));
    // A file holding only covers counts as having no moving picture.
    if (!video || video->attachedPicture)
        return Convert(QStringLiteral("the input holds no moving picture"));

    const QString videoMisfit = VideoMisfit(*video, facts, wants, rules);
    if (!videoMisfit.isEmpty())
        return Convert(videoMisfit);
    QString audioMisfit;
    QStringList soundNames;
    // Every sound track is checked, since a copy keeps them all. The first misfit is kept for the
    // reason, and each codec is named once, so two AAC tracks and one AC-3 track read "AAC and
    // AC-3".
    for (const ProbeStream& s : facts.streams) {
        if (s.kind != ProbeStream::Kind::Audio)
            continue;
        const QString misfit = AudioMisfit(s, wants, rules);
        if (!misfit.isEmpty() && audioMisfit.isEmpty())
            audioMisfit = misfit;
        if (!soundNames.contains(CodecText(s.codec)))
            soundNames << CodecText(s.codec);
    }
    const QString picture =
        QStringLiteral("%1 %2x%3").arg(CodecText(video->codec)).arg(video->width).arg(video->height);

    TaskPlan plan;
    // When only the sound misfits, the picture is still copied: PlanSwitches then converts through
    // ChooseConversion with "-c:v copy", which maps only the tracks it chooses, so the other
    // tracks are not checked here.
    if (!audioMisfit.isEmpty()) {
        plan = {PlanAction::AudioOnly,
                QStringLiteral("Audio only: %1 already fits the profile; %2").arg(picture, audioMisfit), false};
    } else {
        // A copy keeps every track: each must go into the container as it is.
        for (const ProbeStream& s : facts.streams) {
            // The main picture and the sound tracks have already been judged.
            if (&s == video || s.kind == ProbeStream::Kind::Audio)
                continue;
            // Other pictures are judged by codec and subtitles by codec, while a data track never
            // fits, so a file holding one converts.
            const bool holds = s.kind == ProbeStream::Kind::Video      ? rules.video.contains(s.codec)
                               : s.kind == ProbeStream::Kind::Subtitle ? rules.subtitles.contains(s.codec)
                                                                       : false;
            if (!holds)
                return Convert(QStringLiteral("%1 files cannot hold %2 as it is").arg(rules.name, TrackName(s)));
            if (s.kind == ProbeStream::Kind::Video && s.rotation != 0 && !rules.rotation)
                return Convert(QStringLiteral("%1 files cannot hold the turn of %2").arg(rules.name, TrackName(s)));
        }
        const QString fits = soundNames.isEmpty() ? picture + QStringLiteral(" already fits the profile")
                                                  : QStringLiteral("%1 and %2 already fit the profile")
                                                        .arg(picture, soundNames.join(QStringLiteral(" and ")));
        plan = {PlanAction::Copy, QStringLiteral("Copy: ") + fits, false};
    }
    // Only a clip that starts inside the source changes the plan; a clip that only ends early
    // keeps its copy as it is.
    if (StartsInside(task)) {
        // The new reason keeps the old one after its prefix: "Copy: H.264 1920x1080 and AAC
        // already fit the profile" becomes "Convert: H.264 1920x1080 and AAC already fit the
        // profile, but the clip must start exactly at …".
        if (preferences.exactClipCuts)
            return Convert(QStringLiteral("%1, but the clip must start exactly at %2 (\"Exact clip cuts\")")
                               .arg(plan.reason.mid(plan.reason.indexOf(u':') + 2), task.ClipStart));
        // Otherwise the plan keeps its action and starts at the keyframe at or before the clip's
        // start, and the flag and the reason say so.
        plan.keyframeCut = true;
        plan.reason += QStringLiteral("; the clip starts at the keyframe at or before %1").arg(task.ClipStart);
    }
    return plan;
}

QStringList PlanSwitches(const TaskPlan& plan, const ProbeFacts& facts, const QStringList& options,
                         const QString& profileExt, QStringList* decisions)
{
    if (plan.action == PlanAction::Copy) {
        // -map 0 takes every stream of the input and -c copy copies each one, which is why
        // PlanTask checked that every track fits the container.
        QStringList switches{QStringLiteral("-map"), QStringLiteral("0"), QStringLiteral("-c"), QStringLiteral("copy")};
        if (facts.hasCreationTime)
            switches << QStringLiteral("-map_metadata") << QStringLiteral("0");
        // Only the profile's -movflags and -tag:v reach a copy; codec, filter and tuning switches
        // are left out.
        switches << WantsOf(options).muxer;
        // Callers that want only the switches pass no list here.
        if (decisions)
            *decisions = {QStringLiteral("Kept: every track, copied as it is")};
        return switches;
    }
    QStringList profile = options;
    if (plan.action == PlanAction::AudioOnly) {
        // The picture's own switches go; the sound's and the container's stay.
        static const QSet<QString> pictureSwitches{
            QStringLiteral("-c:v"),        QStringLiteral("-vcodec"),     QStringLiteral("-codec:v"),
            QStringLiteral("-s"),          QStringLiteral("-r"),          QStringLiteral("-b:v"),
            QStringLiteral("-aspect"),     QStringLiteral("-pix_fmt"),    QStringLiteral("-vf"),
            QStringLiteral("-filter:v"),   QStringLiteral("-preset"),     QStringLiteral("-g"),
            QStringLiteral("-crf"),        QStringLiteral("-row-mt"),     QStringLiteral("-cpu-used"),
            QStringLiteral("-tune"),       QStringLiteral("-profile:v"),  QStringLiteral("-level"),
            QStringLiteral("-q:v"),        QStringLiteral("-keyint_min"), QStringLiteral("-x264-params"),
            QStringLiteral("-x265-params")};
        profile.clear();
        for (qsizetype i = 0; i < options.size(); ++i) {
            // A picture switch is dropped together with the word after it; one given last, with no
            // word after it, stays.
            if (pictureSwitches.contains(options.at(i)) && i + 1 < options.size()) {
                ++i;
                continue;
            }
            profile << options.at(i);
        }
        // Appended last so it wins over any picture codec left in; ChooseConversion then reads
        // "copy" and adds no deinterlace, colour or frame-rate work.
        profile << QStringLiteral("-c:v") << QStringLiteral("copy");
    }
    const ConversionChoices choices = ChooseConversion(facts, profile, profileExt);
    if (decisions)
        *decisions = choices.decisions;
    return choices.arguments;
}

int ExpectedTrackCount(const QStringList& switches, const ProbeFacts& facts)
{
    int maps = 0;
    // A "-map 0" means the whole input, so the count becomes the probe's streams; otherwise each
    // -map is one track, so "-map 0:0 -map 0:2" gives 2.
    for (qsizetype i = 0; i + 1 < switches.size(); ++i) {
        if (switches.at(i) != u"-map")
            continue;
        if (switches.at(i + 1) == u"0")
            return int(facts.streams.size());
        ++maps;
    }
    return maps;
}

std::optional<qint64> EstimatedBytes(const TaskPlan& plan, const ProbeFacts& facts, const ltvItemData& task,
                                     const QStringList& options, const QString& profileExt, qint64 inputBytes)
{
    // A skipped task writes nothing and has no size. A copy is estimated at the input's size,
    // where a negative size means that size is not known.
    if (plan.action == PlanAction::Skip)
        return std::nullopt;
    if (plan.action == PlanAction::Copy)
        return inputBytes >= 0 ? std::optional<qint64>(inputBytes) : std::nullopt;
    // A clipped task with a set length is sized by that length; any other task by the probe's
    // duration.
    const double seconds = IsClipped(task) && task.ClipLengthSec > 0 ? task.ClipLengthSec : facts.durationSeconds;
    if (seconds <= 0 || facts.streams.isEmpty())
        return std::nullopt;
    const ProfileWants wants = WantsOf(options);
    const CopyRules rules = CopyRulesOf(profileExt);
    const ProbeStream* video = MainPicture(facts);
    double kilobits = 0;
    if (video && !wants.noVideo && rules.holdsVideo) {
        // Audio only copies the picture, so its rate is the source stream's; a conversion's rate
        // is the profile's -b:v. Either one unknown, as for a profile with no -b:v, gives no
        // estimate.
        const double rate = plan.action == PlanAction::AudioOnly ? video->bitRate : KilobitsOf(wants.videoBitRate);
        if (rate <= 0)
            return std::nullopt;
        kilobits += rate;
    }
    // The tracks of sound ChooseConversion keeps.
    const QStringList switches = PlanSwitches(plan, facts, options, profileExt);
    int soundTracks = 0;
    for (qsizetype i = 0; i + 1 < switches.size(); ++i) {
        if (switches.at(i) != u"-map")
            continue;
        // Copy has already returned, so each -map here reads "0:N" and the text after "0:" is the
        // stream index, "0:3" giving 3.
        const int index = switches.at(i + 1).mid(2).toInt();
        for (const ProbeStream& s : facts.streams) {
            if (s.index == index && s.kind == ProbeStream::Kind::Audio)
                ++soundTracks;
        }
    }
    if (soundTracks > 0) {
        const double rate = KilobitsOf(wants.audioBitRate);
        if (rate <= 0)
            return std::nullopt;
        kilobits += rate * soundTracks;
    }
    if (kilobits <= 0)
        return std::nullopt;
    // Rates are in kb/s, so bytes are kb/s × 1000 / 8 × seconds: 2500k of picture and two 128k
    // tracks over 60 s give 2756 × 1000 / 8 × 60 = 20,670,000.
    return qint64(std::llround(kilobits * 1000 / 8 * seconds));
}

ProbeFacts CopiedOutputFacts(const QByteArray& head, const QByteArray& tail)
{
    // Only the log from "Output #0" on is parsed, so the input's section is not read as the
    // output's; without that section the facts hold no streams.
    const qsizetype output = head.indexOf("Output #0");
    ProbeFacts facts = output < 0 ? ProbeFacts() : ParseProbeFacts(head.mid(output), QStringLiteral("Output #0"));
    // The last time= in the tail is taken as the output's length.
    const qsizetype time = tail.lastIndexOf("time=");
    double seconds = 0;
    if (time >= 0 && ParseProgressTime(tail.mid(time) + ' ', &seconds))
        facts.durationSeconds = seconds;
    return facts;
}

QString CopiedOutputProblem(bool regularFile, const ProbeFacts& output, double expectedSeconds, double slackSeconds,
                            int expectedTracks)
{
    if (!regularFile)
        return QStringLiteral("the copy left no regular file in its place");
    // A copy must last no less than 0.1 s under the expected length and no more than 0.1 s plus
    // the slack over it, so 60 s with 2 s of slack accepts 59.9 to 62.1; an expected length of 0
    // or less skips the check.
    if (expectedSeconds > 0 && (output.durationSeconds < expectedSeconds - 0.1 ||
                                output.durationSeconds > expectedSeconds + 0.1 + slackSeconds))
        return QStringLiteral("the copy lasts %1 s where %2 s were expected")
            .arg(QString::number(output.durationSeconds, 'f', 2), QString::number(expectedSeconds, 'f', 2));
    // More tracks than expected pass; only fewer are reported.
    if (output.streams.size() < expectedTracks)
        return QStringLiteral("the copy holds %1 of the %2 tracks").arg(output.streams.size()).arg(expectedTracks);
    return QString();
}
