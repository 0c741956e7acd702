#include "core/conversion/ConversionChoices.h"

#include <QHash>
#include <QList>

#include <algorithm>
#include <cmath>

namespace {

// What an output container can hold, by the output's type.
struct Container {
    QString name; // as the log names it
    bool quickTime = false;
    bool languages = true; // a language per track
    bool manyAudio = true; // more than one sound track
    // The codec text subtitles become: "mov_text", "webvtt", or "keep" for
    // a container that holds SubRip and ASS as they are (and pictures too);
    // empty where it holds no subtitles a converter can write.
    QString subtitles;
    bool chapters = true;
    // Each frame with its own time; otherwise a varying rate is made
    // constant. Unknown for a type not listed here, which is left as ffmpeg
    // handles it.
    enum class Timing { Own, Constant, Unknown } timing = Timing::Own;
    // The container holds no start time per stream: audio that starts late
    // must be padded.
    bool padsAudio = false;
    bool video = true;
};

Container ContainerOf(const QString& profileExt)
{
    const QString type = profileExt.mid(profileExt.startsWith(u'.') ? 1 : 0).toLower();
    Container c;
    c.name = type.toUpper();
    if (type == u"mp4" || type == u"m4v" || type == u"mov" || type == u"3gp") {
        c.subtitles = QStringLiteral("mov_text");
        c.quickTime = type == u"mov";
    } else if (type == u"mkv") {
        c.subtitles = QStringLiteral("keep");
    } else if (type == u"webm") {
        c.subtitles = QStringLiteral("webvtt");
    } else if (type == u"avi") {
        c.chapters = false;
        c.languages = false;
        c.timing = Container::Timing::Constant;
        c.padsAudio = true;
    } else if (type == u"wmv" || type == u"asf") {
        c.timing = Container::Timing::Constant;
    } else if (type == u"mp3" || type == u"m4a" || type == u"aac" || type == u"wav" || type == u"ogg" ||
               type == u"opus" || type == u"flac" || type == u"wma") {
        c.manyAudio = false;
        c.video = false;
        c.timing = Container::Timing::Unknown;
    } else {
        c.manyAudio = false;
        c.timing = Container::Timing::Unknown;
    }
    return c;
}

// A QuickTime file names a track's language by one of the two ISO 639-2
// codes only, and ffmpeg drops a language it does not find there: the code
// a QuickTime file takes for a language named by the other one.
QString QuickTimeLanguage(const QString& code)
{
    static const QHash<QString, QString> other{
        {QStringLiteral("fre"), QStringLiteral("fra")}, {QStringLiteral("deu"), QStringLiteral("ger")},
        {QStringLiteral("nld"), QStringLiteral("dut")}, {QStringLiteral("zho"), QStringLiteral("chi")},
        {QStringLiteral("cze"), QStringLiteral("ces")}, {QStringLiteral("ell"), QStringLiteral("gre")},
        {QStringLiteral("fas"), QStringLiteral("per")}, {QStringLiteral("rum"), QStringLiteral("ron")},
        {QStringLiteral("slo"), QStringLiteral("slk")}, {QStringLiteral("cym"), QStringLiteral("wel")},
        {QStringLiteral("hye"), QStringLiteral("arm")}, {QStringLiteral("eus"), QStringLiteral("baq")},
        {QStringLiteral("mya"), QStringLiteral("bur")}, {QStringLiteral("kat"), QStringLiteral("geo")},
        {QStringLiteral("isl"), QStringLiteral("ice")}, {QStringLiteral("mkd"), QStringLiteral("mac")},
        {QStringLiteral("msa"), QStringLiteral("may")}, {QStringLiteral("sqi"), QStringLiteral("alb")},
        {QStringLiteral("bod"), QStringLiteral("tib")}};
    return other.value(code);
}

bool IsTextSubtitle(const QString& codec)
{
    static const QStringList text{QStringLiteral("subrip"),   QStringLiteral("srt"),       QStringLiteral("ass"),
                                  QStringLiteral("ssa"),      QStringLiteral("mov_text"),  QStringLiteral("webvtt"),
                                  QStringLiteral("text"),     QStringLiteral("subviewer"), QStringLiteral("subviewer1"),
                                  QStringLiteral("microdvd"), QStringLiteral("mpl2"),      QStringLiteral("jacosub"),
                                  QStringLiteral("realtext"), QStringLiteral("sami"),      QStringLiteral("stl"),
                                  QStringLiteral("pjs"),      QStringLiteral("vplayer")};
    return text.contains(codec);
}

bool IsPictureSubtitle(const QString& codec)
{
    return codec == u"dvd_subtitle" || codec == u"hdmv_pgs_subtitle" || codec == u"dvb_subtitle" || codec == u"xsub";
}

bool IsHdrTransfer(const QString& transfer)
{
    return transfer == u"smpte2084" || transfer == u"arib-std-b67";
}

// The value after the last of `switches`; empty when none is there.
QString ValueOf(const QStringList& arguments, std::initializer_list<const char16_t*> switches)
{
    QString value;
    for (qsizetype i = 0; i + 1 < arguments.size(); ++i) {
        for (const char16_t* name : switches) {
            if (arguments.at(i) == QStringView(name))
                value = arguments.at(i + 1);
        }
    }
    return value;
}

bool Has(const QStringList& arguments, const QString& word)
{
    return arguments.contains(word);
}

// Joins `filter` to the end of the chain of its kind ('v' or 'a'), or
// starts one.
void JoinChain(QStringList& arguments, char kind, const QString& filter)
{
    const QStringList names = kind == 'v' ? QStringList{QStringLiteral("-vf"), QStringLiteral("-filter:v")}
                                          : QStringList{QStringLiteral("-af"), QStringLiteral("-filter:a")};
    // ffmpeg takes the last one given; the profile gives one at most.
    for (qsizetype i = arguments.size() - 2; i >= 0; --i) {
        if (names.contains(arguments.at(i))) {
            QString& chain = arguments[i + 1];
            chain += chain.isEmpty() ? filter : u',' + filter;
            return;
        }
    }
    arguments << names.first() << filter;
}

// Sets the value of `name`, the last one given if it is there already.
void SetValue(QStringList& arguments, const QString& name, const QString& value)
{
    for (qsizetype i = arguments.size() - 2; i >= 0; --i) {
        if (arguments.at(i) == name) {
            arguments[i + 1] = value;
            return;
        }
    }
    arguments << name << value;
}

QString StreamText(const ProbeStream& s)
{
    const char* kind = s.kind == ProbeStream::Kind::Video      ? "video"
                       : s.kind == ProbeStream::Kind::Audio    ? "audio"
                       : s.kind == ProbeStream::Kind::Subtitle ? "subtitle"
                                                               : "other";
    QStringList about{s.codec};
    if (!s.language.isEmpty())
        about << s.language;
    if (!s.title.isEmpty())
        about << u'"' + s.title + u'"';
    if (s.isDefault)
        about << QStringLiteral("default");
    return QStringLiteral("%1 track 0:%2 (%3)")
        .arg(QLatin1String(kind))
        .arg(s.index)
        .arg(about.join(QStringLiteral(", ")));
}

// A rate as ffmpeg takes it: the NTSC rates exactly, any other as a number.
QString RateText(double rate)
{
    for (const int base : {24, 30, 60, 120}) {
        if (std::abs(rate - base * 1000.0 / 1001.0) < 0.01)
            return QStringLiteral("%1/1001").arg(base * 1000);
    }
    return QString::number(std::round(rate * 1000) / 1000, 'g', 10);
}

// The rate at which no frame of a varying source is lost: its guessed base
// rate or its average, whichever is higher, and never below 60, the highest
// rate a camera or phone commonly switches to. A base rate far above any
// real one (a time base guessed as rate) is not taken.
double HighestRate(const ProbeStream& video)
{
    double rate = std::max(60.0, std::ceil(video.fps));
    if (video.tbr <= 240)
        rate = std::max(rate, video.tbr);
    return rate;
}

bool RateVaries(const ProbeStream& video)
{
    return video.fps > 0 && video.tbr > 0 && std::abs(video.fps - video.tbr) > 0.005 * video.tbr;
}

QString KnownOr(const QString& value, const QString& otherwise)
{
    return value.isEmpty() || value == u"unknown" ? otherwise : value;
}

// HDR to SDR BT.709: to linear light (100 nits as the SDR white), BT.709
// primaries, the highlights rolled off (mobius keeps what lies within SDR's
// range nearly as it is, where hable would darken the middle tones), then
// BT.709 limited range. The input's colour is named from the probe rather
// than taken from the frames, which often leave the primaries or the matrix
// unnamed; zscale refuses to convert from an unnamed one.
QString ToneMap(const ProbeStream& video)
{
    const QString primaries = KnownOr(video.colorPrimaries, QStringLiteral("bt2020"));
    return QStringLiteral("zscale=tin=%1:min=%2:pin=%3:rin=%4:t=linear:p=%3:npl=100,format=gbrpf32le,zscale=p=bt709,"
                          "tonemap=tonemap=mobius:desat=0,zscale=t=bt709:m=bt709:r=tv,format=yuv420p")
        .arg(video.colorTransfer, KnownOr(video.colorMatrix, QStringLiteral("bt2020nc")), primaries,
             KnownOr(video.colorRange, QStringLiteral("tv")));
}

} // namespace

ConversionChoices ChooseConversion(const ProbeFacts& facts, const QStringList& options, const QString& profileExt)
{
    ConversionChoices choices;
    choices.arguments = options;
    if (facts.streams.isEmpty())
        return choices;
    const Container container = ContainerOf(profileExt);
    QStringList& args = choices.arguments;
    QStringList& told = choices.decisions;

    const bool noVideo = Has(options, QStringLiteral("-vn")) || !container.video;
    const bool noAudio = Has(options, QStringLiteral("-an"));
    const bool noSubtitles = Has(options, QStringLiteral("-sn"));
    const QString videoCodec = ValueOf(options, {u"-c:v", u"-vcodec", u"-codec:v"});
    const QString audioCodec = ValueOf(options, {u"-c:a", u"-acodec", u"-codec:a"});

    // The picture: the first moving one, else the first cover.
    const ProbeStream* video = nullptr;
    for (const ProbeStream& s : facts.streams) {
        if (s.kind == ProbeStream::Kind::Video && (!video || (video->attachedPicture && !s.attachedPicture)))
            video = &s;
    }
    if (noVideo)
        video = nullptr;
    // The sound: every track, or the default one where only one fits.
    QList<const ProbeStream*> audio;
    for (const ProbeStream& s : facts.streams) {
        if (s.kind == ProbeStream::Kind::Audio && !noAudio)
            audio << &s;
    }
    if (!container.manyAudio && audio.size() > 1) {
        const auto chosen = std::find_if(audio.begin(), audio.end(), [](const ProbeStream* s) { return s->isDefault; });
        audio = {chosen == audio.end() ? audio.first() : *chosen};
    }

    QStringList maps;
    QStringList subtitleCodecs;
    QStringList languages;
    int subtitleCount = 0;
    int audioCount = 0;
    bool languageLost = false;
    // The language of the output's `count`-th track of a kind, where the
    // container needs it named in another way.
    const auto keepLanguage = [&](const ProbeStream& s, char kind, int count) {
        if (s.language.isEmpty())
            return;
        languageLost = languageLost || !container.languages;
        const QString other = container.quickTime ? QuickTimeLanguage(s.language) : QString();
        if (!other.isEmpty())
            languages << QStringLiteral("-metadata:s:%1:%2").arg(QLatin1Char(kind)).arg(count)
                      << QStringLiteral("language=") + other;
    };
    for (const ProbeStream& s : facts.streams) {
        const QString name = StreamText(s);
        QString leftOut;
        switch (s.kind) {
        case ProbeStream::Kind::Video:
            if (&s == video)
                maps << QStringLiteral("-map") << QStringLiteral("0:%1").arg(s.index);
            else if (noVideo)
                leftOut = container.video ? QStringLiteral("the profile disables video")
                                          : QStringLiteral("%1 files hold no picture").arg(container.name);
            else
                leftOut = QStringLiteral("one picture track is converted");
            break;
        case ProbeStream::Kind::Audio:
            if (audio.contains(&s)) {
                maps << QStringLiteral("-map") << QStringLiteral("0:%1").arg(s.index);
                keepLanguage(s, 'a', audioCount++);
            } else if (noAudio)
                leftOut = QStringLiteral("the profile disables audio");
            else
                leftOut = QStringLiteral("%1 files hold one sound track").arg(container.name);
            break;
        case ProbeStream::Kind::Subtitle: {
            QString codec;
            if (container.subtitles == u"keep")
                codec = IsPictureSubtitle(s.codec)               ? QStringLiteral("copy")
                        : s.codec == u"ass" || s.codec == u"ssa" ? QStringLiteral("ass")
                        : IsTextSubtitle(s.codec)                ? QStringLiteral("srt")
                                                                 : QString();
            else if (!container.subtitles.isEmpty() && IsTextSubtitle(s.codec))
                codec = container.subtitles;
            if (noSubtitles)
                leftOut = QStringLiteral("the profile disables subtitles");
            else if (!video)
                leftOut = QStringLiteral("the output has no picture");
            else if (container.subtitles.isEmpty())
                leftOut = QStringLiteral("%1 files cannot hold text subtitles").arg(container.name);
            else if (codec.isEmpty())
                leftOut = IsPictureSubtitle(s.codec)
                              ? QStringLiteral("%1 files cannot hold picture subtitles").arg(container.name)
                              : QStringLiteral("a subtitle format that cannot be converted to text");
            if (leftOut.isEmpty()) {
                maps << QStringLiteral("-map") << QStringLiteral("0:%1").arg(s.index);
                keepLanguage(s, 's', subtitleCount);
                subtitleCodecs << QStringLiteral("-c:s:%1").arg(subtitleCount++) << codec;
                told << QStringLiteral("Kept: %1 as %2").arg(name, codec == u"copy" ? s.codec : codec);
                continue;
            }
            break;
        }
        case ProbeStream::Kind::Other:
            leftOut = QStringLiteral("only pictures, sound and subtitles are converted");
            break;
        }
        told << (leftOut.isEmpty() ? QStringLiteral("Kept: %1").arg(name)
                                   : QStringLiteral("Left out: %1: %2").arg(name, leftOut));
    }
    args << maps << subtitleCodecs << languages;
    if (languageLost)
        told << QStringLiteral("Languages: left out, %1 files cannot hold a track's language").arg(container.name);

    if (facts.hasChapters) {
        told << (container.chapters
                     ? QStringLiteral("Chapters: kept")
                     : QStringLiteral("Chapters: left out, %1 files cannot hold them").arg(container.name));
    }
    // ffmpeg leaves the creation date out of the metadata it copies by
    // itself; asked for the file's metadata, it keeps it.
    if (facts.hasCreationTime) {
        args << QStringLiteral("-map_metadata") << QStringLiteral("0");
        told << QStringLiteral("Creation date: kept");
    }

    if (video && videoCodec != u"copy") {
        const QString chain = ValueOf(args, {u"-vf", u"-filter:v"});
        const bool interlaced = video->fieldOrder == u"top first" || video->fieldOrder == u"bottom first";
        const QString source = interlaced ? QStringLiteral("the input is interlaced (%1)").arg(video->fieldOrder)
                               : video->fieldOrder == u"progressive"
                                   ? QStringLiteral("the input is progressive")
                                   : QStringLiteral("the input's field order is not known");
        if (chain.contains(QStringLiteral("deint=interlaced")))
            told << QStringLiteral("Deinterlace: Auto, %1: %2")
                        .arg(source, interlaced || video->fieldOrder.isEmpty()
                                         ? QStringLiteral("frames marked interlaced are deinterlaced")
                                         : QStringLiteral("its frames pass untouched"));
        else if (chain.contains(QStringLiteral("yadif")) || chain.contains(QStringLiteral("bwdif")))
            told << QStringLiteral("Deinterlace: Yes, %1: every frame is deinterlaced").arg(source);
        else
            told << QStringLiteral("Deinterlace: No, %1: %2")
                        .arg(source,
                             interlaced ? QStringLiteral("it stays interlaced") : QStringLiteral("nothing to do"));

        if (IsHdrTransfer(video->colorTransfer)) {
            const QString pixelFormat = ValueOf(args, {u"-pix_fmt"});
            const bool deepFormat = pixelFormat.contains(u"10") || pixelFormat.contains(u"12");
            if (videoCodec == u"libx265" || deepFormat) {
                if (!deepFormat)
                    SetValue(args, QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p10le"));
                QStringList tags;
                for (const auto& [name, value] : {std::pair{QStringLiteral("-color_primaries"), video->colorPrimaries},
                                                  std::pair{QStringLiteral("-color_trc"), video->colorTransfer},
                                                  std::pair{QStringLiteral("-colorspace"), video->colorMatrix}}) {
                    if (!value.isEmpty() && value != u"unknown") {
                        args << name << value;
                        tags << value;
                    }
                }
                told << QStringLiteral("Colour: HDR (%1) kept as HDR, 10-bit, tagged %2")
                            .arg(video->colorTransfer, tags.join(u'/'));
            } else {
                JoinChain(args, 'v', ToneMap(*video));
                args << QStringLiteral("-color_primaries") << QStringLiteral("bt709") << QStringLiteral("-color_trc")
                     << QStringLiteral("bt709") << QStringLiteral("-colorspace") << QStringLiteral("bt709");
                told << QStringLiteral("Colour: HDR (%1) tone-mapped to SDR, tagged BT.709").arg(video->colorTransfer);
            }
        } else {
            told << QStringLiteral("Colour: not tone-mapped, the input is not HDR");
        }

        const QString rate = ValueOf(args, {u"-r"});
        if (!rate.isEmpty()) {
            told << QStringLiteral("Frame rate: %1, as the profile sets it").arg(rate);
        } else if (container.timing == Container::Timing::Own) {
            // The encoder's clock is the input's own: on the default one,
            // 1/rate of the first part, the frames of a faster part would
            // share ticks and be dropped.
            args << QStringLiteral("-fps_mode") << QStringLiteral("vfr") << QStringLiteral("-enc_time_base:v")
                 << QStringLiteral("-1");
            told << QStringLiteral("Frame rate: every frame keeps its own time");
        } else if (container.timing == Container::Timing::Constant && RateVaries(*video)) {
            const QString highest = RateText(HighestRate(*video));
            args << QStringLiteral("-fps_mode") << QStringLiteral("cfr") << QStringLiteral("-r") << highest;
            told << QStringLiteral("Frame rate: the input's rate varies, made constant at %1 (%2 files hold one rate)")
                        .arg(highest, container.name);
        } else {
            told << QStringLiteral("Frame rate: the input's own");
        }
    }

    if (container.padsAudio && video && !audio.isEmpty() && audioCodec != u"copy") {
        JoinChain(args, 'a', QStringLiteral("aresample=async=1:min_hard_comp=0.01:first_pts=0"));
        told << QStringLiteral("Sync: audio that starts after the picture is padded with silence (%1 files hold no "
                               "start times)")
                    .arg(container.name);
    }
    return choices;
}

bool ChoicesNeedProbe(const QStringList& options, const QString& profileExt)
{
    const Container container = ContainerOf(profileExt);
    const bool noVideo = Has(options, QStringLiteral("-vn")) || !container.video;
    return !(noVideo && !container.manyAudio);
}

ConversionChoices ChooseWithoutProbe(const QStringList& options)
{
    ConversionChoices choices;
    choices.arguments = options;
    choices.decisions << (Has(options, QStringLiteral("-an"))
                              ? QStringLiteral("Left out: every sound track, as the profile says")
                              : QStringLiteral("Kept: the sound track ffmpeg picks (the default one, else the one "
                                               "with the most channels); no picture"));
    return choices;
}
