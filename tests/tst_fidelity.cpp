// Whether a converted file looks, sounds and plays like its input: short
// clips of the kinds people bring, made here with ffmpeg, go through every
// shipped profile at its defaults exactly as framewright-batch converts
// them (the real adapter, the real ffmpeg), and the outputs are measured
// with ffprobe and ffmpeg's own filters: audio against picture, combing,
// frames, tracks, chapters, dates, colour. Each measurement is first shown
// to work on the inputs themselves, so that a measurement that sees nothing
// cannot make a check pass.
#include "ProgramDir.h"
#include "TestMedia.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <vector>

namespace {

// How far audio and picture may move against each other in a conversion.
constexpr double SyncTolerance = 0.020;
// The share of a deinterlaced output's frames that idet may still call
// interlaced: its multi-frame detection takes a few frames to settle.
constexpr double MaxInterlacedShare = 0.10;
// The luma spread (10th to 90th percentile) that an 8-bit output of an HDR
// input must reach, as a share of an SDR rendering of the same picture.
constexpr double MinHdrSpreadShare = 0.8;
// The audio of the transport stream starts this much after its picture.
constexpr double AudioDelay = 0.48;
// Where the flash and the beep sit in the clips that carry them.
constexpr double MarkerSeconds = 1.2;
constexpr double PhoneMarkerSeconds = 2.0;
// The phone clip: a 24 fps part, then a 60 fps part, 1.5 s each.
constexpr int PhoneFrames = 36 + 90;
const QString CreationTime = QStringLiteral("2021-06-12T18:15:02.000000Z");
constexpr int RunTimeoutMs = 600000;
constexpr int ToolTimeoutMs = 120000;

enum class Clip { LateAudio, Interlaced, Tracks, Hdr, VariableRate, CreationDate, OddSize };

struct ClipInfo {
    Clip clip;
    const char* label;
    QString fileName;
};

const QList<ClipInfo>& Clips()
{
    static const QList<ClipInfo> clips{
        {Clip::LateAudio, "late audio", QStringLiteral("broadcast late audio.ts")},
        {Clip::Interlaced, "interlaced", QStringLiteral("pal interlaced.mpg")},
        {Clip::Tracks, "tracks", QStringLiteral("film two languages.mkv")},
        {Clip::Hdr, "hdr", QStringLiteral("hdr10 ten bit.mp4")},
        {Clip::VariableRate, "vfr", QStringLiteral("phone 24 and 60 fps.mp4")},
        {Clip::CreationDate, "dated", QStringLiteral("phone dated.mp4")},
        {Clip::OddSize, "odd size", QStringLiteral("screen 321x241.avi")},
    };
    return clips;
}

const ClipInfo& InfoOf(Clip clip)
{
    for (const ClipInfo& info : Clips()) {
        if (info.clip == clip)
            return info;
    }
    Q_UNREACHABLE();
}

// What each shipped profile's container can carry, so that a check asks of
// an output only what its container can hold.
struct Profile {
    const char* label;
    QString name; // as --profile takes it
    QString type; // the extension of its outputs
    bool video = true;
    bool textSubtitles = false;
    bool creationDate = false;
    // AVI stores no language for a track, only its name.
    bool languages = false;
    bool chapters = false;
    // Keeps an HDR input as HDR; any other video profile writes 8 bits.
    bool keepsHdr = false;
};

const QList<Profile>& Profiles()
{
    // label, profile, extension, video, text subtitles, creation date,
    // languages, chapters, keeps HDR
    static const QList<Profile> profiles{
        {"AVI", QStringLiteral("AVI Video (MPEG-4 + MP3)"), QStringLiteral("avi"), true, false, false, false, false,
         false},
        {"H.265", QStringLiteral("MP4 Video (H.265 + AAC)"), QStringLiteral("mp4"), true, true, true, true, true, true},
        {"MKV", QStringLiteral("MKV Video (H.264 + AAC)"), QStringLiteral("mkv"), true, true, true, true, true, false},
        {"MOV", QStringLiteral("MOV Video (H.264 + AAC)"), QStringLiteral("mov"), true, true, true, true, true, false},
        {"MP3", QStringLiteral("MP3 Audio Only"), QStringLiteral("mp3"), false, false, false, false, false, false},
        {"MP4", QStringLiteral("MP4 Video (H.264 + AAC)"), QStringLiteral("mp4"), true, true, true, true, true, false},
        {"WMV", QStringLiteral("WMV Video (WMV2 + WMA)"), QStringLiteral("wmv"), true, false, false, true, true, false},
        {"WebM", QStringLiteral("WebM Video (VP9 + Opus)"), QStringLiteral("webm"), true, true, true, true, true,
         false},
    };
    return profiles;
}

const Profile& ProfileNamed(const QString& label)
{
    for (const Profile& profile : Profiles()) {
        if (QLatin1String(profile.label) == label)
            return profile;
    }
    Q_UNREACHABLE();
}

struct ToolRun {
    bool ok = false;
    QByteArray out;
    QString err;
};

ToolRun RunTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    ToolRun run;
    if (!process.waitForFinished(ToolTimeoutMs)) {
        process.kill();
        process.waitForFinished();
    }
    run.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    run.out = process.readAllStandardOutput();
    run.err = QString::fromUtf8(process.readAllStandardError());
    if (!run.ok)
        qWarning().noquote() << program << arguments.join(u' ') << "failed:" << run.err.right(2000);
    return run;
}

bool Ffmpeg(const QStringList& arguments)
{
    return RunTool(QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-nostdin"), QStringLiteral("-y"),
                                                         QStringLiteral("-loglevel"), QStringLiteral("error")} +
                                                 arguments)
        .ok;
}

// ffmpeg decoding `path` through a filter graph into nothing, for what the
// filters print; the graph may use [0:v:0] and [0:a:0].
ToolRun Analyse(const QString& path, const QStringList& arguments)
{
    return RunTool(QStringLiteral("ffmpeg"),
                   QStringList{QStringLiteral("-nostdin"), QStringLiteral("-hide_banner"), QStringLiteral("-nostats"),
                               QStringLiteral("-i"), path} +
                       arguments + QStringList{QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")});
}

QJsonObject Probe(const QString& path)
{
    const ToolRun run = RunTool(QStringLiteral("ffprobe"),
                                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_streams"),
                                 QStringLiteral("-show_format"), QStringLiteral("-show_chapters"),
                                 QStringLiteral("-of"), QStringLiteral("json"), path});
    return QJsonDocument::fromJson(run.out).object();
}

QList<QJsonObject> StreamsOf(const QJsonObject& probe, const QString& type)
{
    QList<QJsonObject> streams;
    for (const QJsonValue& stream : probe.value(QStringLiteral("streams")).toArray()) {
        if (stream.toObject().value(QStringLiteral("codec_type")).toString() == type)
            streams << stream.toObject();
    }
    return streams;
}

QString Tag(const QJsonObject& object, const QString& key)
{
    const QJsonObject tags = object.value(QStringLiteral("tags")).toObject();
    for (auto it = tags.begin(); it != tags.end(); ++it) {
        if (it.key().compare(key, Qt::CaseInsensitive) == 0)
            return it.value().toString();
    }
    return QString();
}

// The first frame whose mean luma jumps to the flash, and the first sound
// after the silence before the beep, in the file's own time.
struct Markers {
    double flash = -1;
    double beep = -1;
    QString problem;

    double offset() const { return beep - flash; }
};

Markers FindMarkers(const QString& path)
{
    const ToolRun run =
        Analyse(path, {QStringLiteral("-filter_complex"),
                       QStringLiteral("[0:v:0]signalstats,metadata=print:key=lavfi.signalstats.YAVG[v];"
                                      "[0:a:0]silencedetect=noise=-30dB:duration=0.05[a]"),
                       QStringLiteral("-map"), QStringLiteral("[v]"), QStringLiteral("-map"), QStringLiteral("[a]")});
    Markers markers;
    if (!run.ok) {
        markers.problem = QStringLiteral("ffmpeg could not read it: ") + run.err.right(500);
        return markers;
    }
    static const QRegularExpression time(QStringLiteral("pts_time:(\\S+)"));
    static const QRegularExpression luma(QStringLiteral("lavfi\\.signalstats\\.YAVG=(\\S+)"));
    static const QRegularExpression silenceEnd(QStringLiteral("silence_end: (\\S+)"));
    QList<QPair<double, double>> frames;
    double frameTime = -1;
    for (const QString& line : run.err.split(u'\n')) {
        if (const auto match = time.match(line); match.hasMatch())
            frameTime = match.captured(1).toDouble();
        else if (const auto match = luma.match(line); match.hasMatch())
            frames.append({frameTime, match.captured(1).toDouble()});
        else if (const auto match = silenceEnd.match(line); match.hasMatch() && markers.beep < 0)
            markers.beep = match.captured(1).toDouble();
    }
    if (frames.isEmpty()) {
        markers.problem = QStringLiteral("no frames");
        return markers;
    }
    const auto [darkest, brightest] = std::minmax_element(
        frames.begin(), frames.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    if (brightest->second - darkest->second < 64) {
        markers.problem = QStringLiteral("no flash in the picture");
        return markers;
    }
    const double threshold = (darkest->second + brightest->second) / 2;
    for (const auto& frame : frames) {
        if (frame.second > threshold) {
            markers.flash = frame.first;
            break;
        }
    }
    if (markers.beep < 0)
        markers.problem = QStringLiteral("no beep after silence in the first audio track");
    return markers;
}

// The share of frames idet's multi-frame detection takes for interlaced;
// -1 when it reports nothing. `filterBefore` runs ahead of it.
double InterlacedShare(const QString& path, const QString& filterBefore = QString())
{
    const QString chain = filterBefore.isEmpty() ? QStringLiteral("idet") : filterBefore + QStringLiteral(",idet");
    const ToolRun run = Analyse(path, {QStringLiteral("-map"), QStringLiteral("0:v:0"), QStringLiteral("-vf"), chain});
    static const QRegularExpression counts(
        QStringLiteral("Multi frame detection: TFF:\\s*(\\d+)\\s+BFF:\\s*(\\d+)\\s+Progressive:\\s*(\\d+)\\s+"
                       "Undetermined:\\s*(\\d+)"));
    const auto match = counts.match(run.err);
    if (!run.ok || !match.hasMatch())
        return -1;
    const double interlaced = match.captured(1).toDouble() + match.captured(2).toDouble();
    const double all = interlaced + match.captured(3).toDouble() + match.captured(4).toDouble();
    return all > 0 ? interlaced / all : -1;
}

// The luma values from the 10th to the 90th percentile of the frame at one
// second, in 8-bit steps, after `filterBefore`; -1 when it cannot be read.
int LumaSpread(const QString& path, const QString& filterBefore = QString())
{
    QString chain = QStringLiteral("format=yuv420p,extractplanes=y");
    if (!filterBefore.isEmpty())
        chain = filterBefore + u',' + chain;
    const ToolRun run =
        RunTool(QStringLiteral("ffmpeg"),
                {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-ss"),
                 QStringLiteral("1"), QStringLiteral("-i"), path, QStringLiteral("-frames:v"), QStringLiteral("1"),
                 QStringLiteral("-vf"), chain, QStringLiteral("-pix_fmt"), QStringLiteral("gray"), QStringLiteral("-f"),
                 QStringLiteral("rawvideo"), QStringLiteral("-")});
    if (!run.ok || run.out.size() < 100)
        return -1;
    std::vector<unsigned char> luma(run.out.begin(), run.out.end());
    std::sort(luma.begin(), luma.end());
    return luma[luma.size() * 9 / 10] - luma[luma.size() / 10];
}

// The usual way to bring PQ to SDR: to linear light, tone-mapped, BT.709.
// An output need not be made this way; it shows the spread asked for is
// within reach.
const QString ToneMapChain = QStringLiteral("zscale=t=linear:npl=100,format=gbrpf32le,zscale=p=bt709,"
                                            "tonemap=tonemap=hable:desat=0,zscale=t=bt709:m=bt709:r=tv,format=yuv420p");

int VideoFrames(const QString& path)
{
    const ToolRun run = RunTool(QStringLiteral("ffprobe"),
                                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
                                 QStringLiteral("-select_streams"), QStringLiteral("v:0"),
                                 QStringLiteral("-show_entries"), QStringLiteral("stream=nb_read_frames"),
                                 QStringLiteral("-of"), QStringLiteral("default=nw=1:nk=1"), path});
    bool number = false;
    const int frames = QString::fromUtf8(run.out).trimmed().toInt(&number);
    return run.ok && number ? frames : -1;
}

bool IsFrench(const QString& language)
{
    return language == QStringLiteral("fre") || language == QStringLiteral("fra");
}

// Flat grey with a white flash of two frames at `at` seconds.
QString FlashPicture(const QString& size, const QString& rate, double seconds, double at)
{
    return QStringLiteral("color=c=0x303030:s=%1:r=%2:d=%3,drawbox=x=0:y=0:w=iw:h=ih:color=white:t=fill:"
                          "enable='between(t,%4,%5)'")
        .arg(size, rate)
        .arg(seconds)
        .arg(at)
        .arg(at + 0.07);
}

// Silence with a 1 kHz beep of a tenth of a second at `at` seconds.
QString Beep(double seconds, double at, int frequency = 1000)
{
    return QStringLiteral("aevalsrc='0.5*sin(2*PI*%1*t)*between(t,%2,%3)':s=48000:c=stereo:d=%4")
        .arg(frequency)
        .arg(at)
        .arg(at + 0.1)
        .arg(seconds);
}

QStringList Lavfi(const QString& source)
{
    return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), source};
}

QStringList FastH264()
{
    return {QStringLiteral("-c:v"),      QStringLiteral("libx264"),  QStringLiteral("-preset"),
            QStringLiteral("ultrafast"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")};
}

bool WriteText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

} // namespace

class TestFidelity : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyShippedProfileIsCovered();
    void measurementsOnInputs_data();
    void measurementsOnInputs();
    void sync_data();
    void sync();
    void interlaced_data();
    void interlaced();
    void variableFrameRate_data();
    void variableFrameRate();
    void audioTracks_data();
    void audioTracks();
    void subtitles_data();
    void subtitles();
    void chaptersAndTitle_data();
    void chaptersAndTitle();
    void hdr_data();
    void hdr();
    void creationDate_data();
    void creationDate();
    void oddSizeDeinterlaced_data();
    void oddSizeDeinterlaced();
    void disabledAudio_data();
    void disabledAudio();

private:
    QString input(Clip clip) const { return m_media.filePath(InfoOf(clip).fileName); }
    bool makeInput(Clip clip);
    // The output of `clip` through the profile, converted once per run: the
    // first call for a profile at its defaults converts every clip with it
    // in one run of framewright-batch; with a row `setting` ("ROW=VALUE") it
    // converts that clip alone. Empty, with the reason in `failure`, when
    // there is no output.
    QString output(const Profile& profile, Clip clip, QString* failure, const QString& setting = QString());
    // The input's own audio-to-picture offset, measured once.
    double inputOffset(Clip clip);

    QTemporaryDir m_media;
    ProgramDir m_program;
    QString m_sdrReference;
    int m_sdrSpread = -1;
    // framewright-batch's report by run (profile, setting and clip), for
    // the failure messages.
    QHash<QString, QString> m_runs;
    QHash<int, double> m_inputOffsets;
};

bool TestFidelity::makeInput(Clip clip)
{
    const QString path = input(clip);
    switch (clip) {
    case Clip::LateAudio:
        // Broadcast MPEG-2 and MP2 whose audio starts later than the
        // picture; the flash and the beep meet at one instant of the
        // shared clock.
        return Ffmpeg(Lavfi(FlashPicture(QStringLiteral("160x120"), QStringLiteral("25"), 2.5, MarkerSeconds)) +
                      QStringList{QStringLiteral("-itsoffset"), QString::number(AudioDelay)} +
                      Lavfi(Beep(2.5 - AudioDelay, MarkerSeconds - AudioDelay)) +
                      QStringList{QStringLiteral("-c:v"), QStringLiteral("mpeg2video"), QStringLiteral("-q:v"),
                                  QStringLiteral("4"), QStringLiteral("-c:a"), QStringLiteral("mp2"),
                                  QStringLiteral("-b:a"), QStringLiteral("192k"), QStringLiteral("-f"),
                                  QStringLiteral("mpegts"), path});
    case Clip::Interlaced:
        // Motion at 50 fields a second woven into 25 frames, top field
        // first: every moving edge combs.
        return Ffmpeg(Lavfi(QStringLiteral("testsrc2=s=352x288:r=50:d=3")) +
                      Lavfi(QStringLiteral("sine=frequency=440:sample_rate=48000:duration=3")) +
                      QStringList{QStringLiteral("-vf"), QStringLiteral("tinterlace=interleave_top,setfield=tff"),
                                  QStringLiteral("-c:v"), QStringLiteral("mpeg2video"), QStringLiteral("-b:v"),
                                  QStringLiteral("3M"), QStringLiteral("-flags"), QStringLiteral("+ilme+ildct"),
                                  QStringLiteral("-top"), QStringLiteral("1"), QStringLiteral("-c:a"),
                                  QStringLiteral("mp2"), QStringLiteral("-f"), QStringLiteral("mpeg"), path});
    case Clip::Tracks: {
        const QString subtitles = m_media.filePath(QStringLiteral("film.srt"));
        const QString chapters = m_media.filePath(QStringLiteral("film.ffmetadata"));
        if (!WriteText(subtitles, "1\n00:00:00,500 --> 00:00:01,100\nGood evening\n\n"
                                  "2\n00:00:01,200 --> 00:00:02,200\nThe flash and the beep\n") ||
            !WriteText(chapters, ";FFMETADATA1\ntitle=Fidelity Film\n"
                                 "[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=1200\ntitle=Before\n"
                                 "[CHAPTER]\nTIMEBASE=1/1000\nSTART=1200\nEND=2500\ntitle=After\n"))
            return false;
        return Ffmpeg(Lavfi(FlashPicture(QStringLiteral("160x120"), QStringLiteral("25"), 2.5, MarkerSeconds)) +
                      Lavfi(Beep(2.5, MarkerSeconds)) + Lavfi(Beep(2.5, MarkerSeconds, 600)) +
                      QStringList{QStringLiteral("-i"), subtitles, QStringLiteral("-f"), QStringLiteral("ffmetadata"),
                                  QStringLiteral("-i"), chapters} +
                      QStringList{QStringLiteral("-map"), QStringLiteral("0:v"), QStringLiteral("-map"),
                                  QStringLiteral("1:a"), QStringLiteral("-map"), QStringLiteral("2:a"),
                                  QStringLiteral("-map"), QStringLiteral("3:s"), QStringLiteral("-map_metadata"),
                                  QStringLiteral("4"), QStringLiteral("-map_chapters"), QStringLiteral("4")} +
                      FastH264() +
                      QStringList{QStringLiteral("-c:a"), QStringLiteral("ac3"), QStringLiteral("-c:s"),
                                  QStringLiteral("srt"), QStringLiteral("-metadata:s:a:0"),
                                  QStringLiteral("language=eng"), QStringLiteral("-metadata:s:a:0"),
                                  QStringLiteral("title=English"), QStringLiteral("-metadata:s:a:1"),
                                  QStringLiteral("language=fre"), QStringLiteral("-metadata:s:a:1"),
                                  QStringLiteral("title=Fran\u00e7ais"), QStringLiteral("-disposition:a:0"),
                                  QStringLiteral("default"), QStringLiteral("-disposition:a:1"), QStringLiteral("0"),
                                  QStringLiteral("-metadata:s:s:0"), QStringLiteral("language=eng"), path});
    }
    case Clip::Hdr:
        // The SDR picture lifted into PQ with its white at 400 nits, as
        // HDR10 with its mastering data; the same picture in SDR is the
        // reference its tone-mapped outputs are held to.
        return Ffmpeg(Lavfi(QStringLiteral("testsrc2=s=320x240:r=25:d=2")) + FastH264() +
                      QStringList{QStringLiteral("-color_primaries"), QStringLiteral("bt709"),
                                  QStringLiteral("-color_trc"), QStringLiteral("bt709"), QStringLiteral("-colorspace"),
                                  QStringLiteral("bt709"), m_sdrReference}) &&
               Ffmpeg(
                   Lavfi(QStringLiteral("testsrc2=s=320x240:r=25:d=2")) +
                   Lavfi(QStringLiteral("sine=frequency=440:sample_rate=48000:duration=2")) +
                   QStringList{QStringLiteral("-vf"),
                               QStringLiteral("format=yuv420p,setparams=range=tv:color_primaries=bt709:color_trc=bt709:"
                                              "colorspace=bt709,zscale=t=linear,format=gbrpf32le,zscale=p=bt2020:"
                                              "t=smpte2084:m=bt2020nc:r=tv:npl=400,format=yuv420p10le"),
                               QStringLiteral("-c:v"), QStringLiteral("libx265"), QStringLiteral("-preset"),
                               QStringLiteral("ultrafast"), QStringLiteral("-x265-params"),
                               QStringLiteral("log-level=error:hdr10=1:master-display=G(13250,34500)B(7500,3000)"
                                              "R(34000,16000)WP(15635,16450)L(10000000,50):max-cll=400,200"),
                               QStringLiteral("-tag:v"), QStringLiteral("hvc1"), QStringLiteral("-color_primaries"),
                               QStringLiteral("bt2020"), QStringLiteral("-color_trc"), QStringLiteral("smpte2084"),
                               QStringLiteral("-colorspace"), QStringLiteral("bt2020nc"), QStringLiteral("-c:a"),
                               QStringLiteral("aac"), path});
    case Clip::VariableRate: {
        // As a phone writes it: 24 fps, then 60 fps, one track of
        // timestamps, the flash in the fast part.
        const QString slow = m_media.filePath(QStringLiteral("part 24.mp4"));
        const QString fast = m_media.filePath(QStringLiteral("part 60.mp4"));
        const QString list = m_media.filePath(QStringLiteral("parts.txt"));
        const QStringList timescale{QStringLiteral("-video_track_timescale"), QStringLiteral("600")};
        return Ffmpeg(Lavfi(QStringLiteral("color=c=0x303030:s=160x120:r=24:d=1.5")) + FastH264() + timescale +
                      QStringList{slow}) &&
               Ffmpeg(
                   Lavfi(FlashPicture(QStringLiteral("160x120"), QStringLiteral("60"), 1.5, PhoneMarkerSeconds - 1.5)) +
                   FastH264() + timescale + QStringList{fast}) &&
               WriteText(list, "file 'part 24.mp4'\nfile 'part 60.mp4'\n") &&
               Ffmpeg(QStringList{QStringLiteral("-f"), QStringLiteral("concat"), QStringLiteral("-safe"),
                                  QStringLiteral("0"), QStringLiteral("-i"), list} +
                      Lavfi(Beep(3, PhoneMarkerSeconds)) +
                      QStringList{QStringLiteral("-map"), QStringLiteral("0:v"), QStringLiteral("-map"),
                                  QStringLiteral("1:a"), QStringLiteral("-c:v"), QStringLiteral("copy"),
                                  QStringLiteral("-c:a"), QStringLiteral("aac"), path});
    }
    case Clip::CreationDate:
        return Ffmpeg(Lavfi(QStringLiteral("testsrc2=s=160x120:r=30:d=1")) +
                      Lavfi(QStringLiteral("sine=frequency=440:sample_rate=48000:duration=1")) + FastH264() +
                      QStringList{QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-metadata"),
                                  QStringLiteral("creation_time=") + CreationTime, path});
    case Clip::OddSize:
        return TestMedia::MakeClip(path, 1, TestMedia::Kind::OddSize);
    }
    return false;
}

void TestFidelity::initTestCase()
{
    QVERIFY(m_media.isValid());
    QVERIFY(m_program.isValid());
    m_sdrReference = m_media.filePath(QStringLiteral("sdr reference.mp4"));
    for (const ClipInfo& info : Clips())
        QVERIFY2(makeInput(info.clip), info.label);
    m_sdrSpread = LumaSpread(m_sdrReference);
    QVERIFY2(m_sdrSpread > 100, qPrintable(QString::number(m_sdrSpread)));

    // framewright-batch in a program directory of its own, with the
    // profiles as the build ships them and the real adapter.
    const QString program = m_program.path() + QStringLiteral("framewright-batch");
    QVERIFY(QFile::copy(QStringLiteral(FW_BATCH_PATH), program));
    QVERIFY(QFile(program).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(m_program.installAdapter());
    const QDir shipped(QStringLiteral(FW_BIN_DIR "/Profiles"));
    for (const QString& name : shipped.entryList({QStringLiteral("*.apf")}, QDir::Files))
        QVERIFY(QFile::copy(shipped.filePath(name), m_program.profileFolder() + name));
    m_program.write(QStringLiteral("Preferences.ini"),
                    QStringLiteral("[Main]\nProfile=0\nOutput Path=%1\nOverwrite=1\n").arg(m_media.path()).toUtf8());
}

void TestFidelity::everyShippedProfileIsCovered()
{
    QStringList covered;
    for (const Profile& profile : Profiles())
        covered << profile.name + QStringLiteral(".apf");
    covered.sort();
    QCOMPARE(QDir(QStringLiteral(FW_BIN_DIR "/Profiles")).entryList({QStringLiteral("*.apf")}, QDir::Files, QDir::Name),
             covered);
}

QString TestFidelity::output(const Profile& profile, Clip clip, QString* failure, const QString& setting)
{
    const QString run = QLatin1String(profile.label) +
                        (setting.isEmpty() ? QString() : u' ' + QLatin1String(InfoOf(clip).label) + u' ' + setting);
    const QString folder = m_program.path() + QStringLiteral("out/") + run + u'/';
    const QString logs = m_program.path() + QStringLiteral("logs/") + run + u'/';
    if (!m_runs.contains(run)) {
        QStringList arguments{QStringLiteral("--profile"),
                              profile.name,
                              QStringLiteral("--output"),
                              folder,
                              QStringLiteral("--overwrite"),
                              QStringLiteral("--jobs"),
                              QStringLiteral("2"),
                              QStringLiteral("--log-dir"),
                              logs};
        if (!setting.isEmpty()) {
            arguments << QStringLiteral("--set") << setting << input(clip);
        } else if (!profile.video) {
            arguments << input(Clip::Tracks);
        } else {
            for (const ClipInfo& info : Clips()) {
                if (info.clip != Clip::OddSize)
                    arguments << input(info.clip);
            }
        }
        QDir().mkpath(folder);
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const QString& name :
             {QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("QT_QPA_PLATFORM")})
            environment.remove(name);
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(m_program.path());
        process.start(m_program.path() + QStringLiteral("framewright-batch"), arguments);
        QString report;
        if (!process.waitForFinished(RunTimeoutMs)) {
            process.kill();
            process.waitForFinished();
            report = QStringLiteral("framewright-batch did not end\n");
        }
        report += QStringLiteral("framewright-batch exit code %1:\n").arg(process.exitCode()) +
                  QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError()).right(1500);
        m_runs.insert(run, report);
    }
    const QString path = folder + QFileInfo(input(clip)).completeBaseName() + u'.' + profile.type;
    if (QFileInfo(path).size() > 0)
        return path;
    // A failure message is cut short; the whole story goes to the log.
    QFile log(logs + InfoOf(clip).fileName + QStringLiteral(".log"));
    const QString encoderLog = log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll().right(3000)) : QString();
    qWarning().noquote() << m_runs.value(run) << "\nencoder output:\n" << encoderLog;
    *failure = QStringLiteral("no output %1; the encoder ended with: %2").arg(path, encoderLog.right(300));
    return QString();
}

double TestFidelity::inputOffset(Clip clip)
{
    if (!m_inputOffsets.contains(int(clip))) {
        const Markers markers = FindMarkers(input(clip));
        m_inputOffsets.insert(int(clip), markers.problem.isEmpty() ? markers.offset() : qQNaN());
    }
    return m_inputOffsets.value(int(clip));
}

// Each measurement on the inputs, whose truth is known: it must see what
// was put there, and tell it from what a fault makes of it.
void TestFidelity::measurementsOnInputs_data()
{
    QTest::addColumn<int>("clip");
    for (const ClipInfo& info : Clips())
        QTest::addRow("input/%s", info.label) << int(info.clip);
}

void TestFidelity::measurementsOnInputs()
{
    QFETCH(int, clip);
    const QString path = input(Clip(clip));
    const QJsonObject probe = Probe(path);
    switch (Clip(clip)) {
    case Clip::LateAudio: {
        // The streams start apart, the flash and the beep at one instant.
        const QList<QJsonObject> video = StreamsOf(probe, QStringLiteral("video"));
        const QList<QJsonObject> audio = StreamsOf(probe, QStringLiteral("audio"));
        QCOMPARE(video.size(), 1);
        QCOMPARE(audio.size(), 1);
        const double gap = audio.first().value(QStringLiteral("start_time")).toString().toDouble() -
                           video.first().value(QStringLiteral("start_time")).toString().toDouble();
        QVERIFY2(qAbs(gap - AudioDelay) < SyncTolerance, qPrintable(QString::number(gap)));
        const Markers markers = FindMarkers(path);
        QVERIFY2(markers.problem.isEmpty(), qPrintable(markers.problem));
        QVERIFY2(qAbs(markers.flash - markers.beep) < 0.005,
                 qPrintable(QStringLiteral("flash %1, beep %2").arg(markers.flash).arg(markers.beep)));
        // Both streams put at the start, as a container without start
        // times does when nothing pads the audio: the beep comes about
        // the delay early.
        const QString copy = m_media.filePath(QStringLiteral("late audio copied.avi"));
        QVERIFY(Ffmpeg({QStringLiteral("-i"), path, QStringLiteral("-c"), QStringLiteral("copy"), copy}));
        const Markers shifted = FindMarkers(copy);
        QVERIFY2(shifted.problem.isEmpty(), qPrintable(shifted.problem));
        QVERIFY2(qAbs(shifted.offset() + AudioDelay) < 0.1, qPrintable(QString::number(shifted.offset())));
        break;
    }
    case Clip::Interlaced: {
        QCOMPARE(StreamsOf(probe, QStringLiteral("video")).value(0).value(QStringLiteral("field_order")).toString(),
                 QStringLiteral("tt"));
        const double combed = InterlacedShare(path);
        QVERIFY2(combed >= 0.9, qPrintable(QString::number(combed)));
        // Deinterlacing the frames marked interlaced brings it within bounds.
        const double deinterlaced = InterlacedShare(path, QStringLiteral("bwdif=deint=interlaced"));
        QVERIFY2(deinterlaced >= 0 && deinterlaced <= MaxInterlacedShare, qPrintable(QString::number(deinterlaced)));
        break;
    }
    case Clip::Tracks: {
        const QList<QJsonObject> audio = StreamsOf(probe, QStringLiteral("audio"));
        QCOMPARE(audio.size(), 2);
        QCOMPARE(Tag(audio.at(0), QStringLiteral("language")), QStringLiteral("eng"));
        QCOMPARE(Tag(audio.at(1), QStringLiteral("language")), QStringLiteral("fre"));
        QCOMPARE(Tag(audio.at(1), QStringLiteral("title")), QStringLiteral("Fran\u00e7ais"));
        QCOMPARE(StreamsOf(probe, QStringLiteral("subtitle")).size(), 1);
        QCOMPARE(probe.value(QStringLiteral("chapters")).toArray().size(), 2);
        QCOMPARE(Tag(probe.value(QStringLiteral("format")).toObject(), QStringLiteral("title")),
                 QStringLiteral("Fidelity Film"));
        const Markers markers = FindMarkers(path);
        QVERIFY2(markers.problem.isEmpty(), qPrintable(markers.problem));
        QVERIFY2(qAbs(markers.offset()) < 0.005, qPrintable(QString::number(markers.offset())));
        QVERIFY2(qAbs(markers.flash - MarkerSeconds) < 0.05, qPrintable(QString::number(markers.flash)));
        break;
    }
    case Clip::Hdr: {
        const QJsonObject video = StreamsOf(probe, QStringLiteral("video")).value(0);
        QCOMPARE(video.value(QStringLiteral("pix_fmt")).toString(), QStringLiteral("yuv420p10le"));
        QCOMPARE(video.value(QStringLiteral("color_transfer")).toString(), QStringLiteral("smpte2084"));
        QCOMPARE(video.value(QStringLiteral("color_primaries")).toString(), QStringLiteral("bt2020"));
        // Cut to 8 bits as it is, the picture is grey and flat; tone-mapped,
        // it spreads as the SDR picture does.
        const int naive = LumaSpread(path);
        QVERIFY2(naive >= 0 && naive < MinHdrSpreadShare * m_sdrSpread,
                 qPrintable(QStringLiteral("%1 against %2").arg(naive).arg(m_sdrSpread)));
        const int toneMapped = LumaSpread(path, ToneMapChain);
        QVERIFY2(toneMapped >= MinHdrSpreadShare * m_sdrSpread,
                 qPrintable(QStringLiteral("%1 against %2").arg(toneMapped).arg(m_sdrSpread)));
        break;
    }
    case Clip::VariableRate: {
        QCOMPARE(VideoFrames(path), PhoneFrames);
        const Markers markers = FindMarkers(path);
        QVERIFY2(markers.problem.isEmpty(), qPrintable(markers.problem));
        QVERIFY2(qAbs(markers.offset()) < 0.005, qPrintable(QString::number(markers.offset())));
        QVERIFY2(qAbs(markers.flash - PhoneMarkerSeconds) < 0.02, qPrintable(QString::number(markers.flash)));
        break;
    }
    case Clip::CreationDate:
        QCOMPARE(Tag(probe.value(QStringLiteral("format")).toObject(), QStringLiteral("creation_time")), CreationTime);
        break;
    case Clip::OddSize: {
        const QJsonObject video = StreamsOf(probe, QStringLiteral("video")).value(0);
        QCOMPARE(video.value(QStringLiteral("width")).toInt(), 321);
        QCOMPARE(video.value(QStringLiteral("height")).toInt(), 241);
        break;
    }
    }
}

void TestFidelity::sync_data()
{
    QTest::addColumn<int>("clip");
    QTest::addColumn<QString>("profile");
    for (const Clip clip : {Clip::LateAudio, Clip::Tracks, Clip::VariableRate}) {
        for (const Profile& profile : Profiles()) {
            if (profile.video)
                QTest::addRow("sync/%s/%s", InfoOf(clip).label, profile.label) << int(clip) << profile.label;
        }
    }
}

// The beep keeps its place against the flash: the input's offset of
// audio to picture, whatever the container.
void TestFidelity::sync()
{
    QFETCH(int, clip);
    QFETCH(QString, profile);
    const double expected = inputOffset(Clip(clip));
    QVERIFY(!qIsNaN(expected));
    QString failure;
    const QString path = output(ProfileNamed(profile), Clip(clip), &failure);
    QVERIFY2(!path.isEmpty(), qPrintable(failure));
    const Markers markers = FindMarkers(path);
    QVERIFY2(markers.problem.isEmpty(), qPrintable(markers.problem));
    QVERIFY2(qAbs(markers.offset() - expected) <= SyncTolerance,
             qPrintable(QStringLiteral("audio %1 ms %2 the picture (flash at %3 s, beep at %4 s)")
                            .arg(qRound(qAbs(markers.offset() - expected) * 1000))
                            .arg(markers.offset() > expected ? QStringLiteral("behind") : QStringLiteral("ahead of"))
                            .arg(markers.flash)
                            .arg(markers.beep)));
}

void TestFidelity::interlaced_data()
{
    QTest::addColumn<QString>("profile");
    for (const Profile& profile : Profiles()) {
        if (profile.video)
            QTest::addRow("interlaced/%s", profile.label) << profile.label;
    }
}

// An interlaced input comes out progressive at the profile's defaults.
void TestFidelity::interlaced()
{
    QFETCH(QString, profile);
    QString failure;
    const QString path = output(ProfileNamed(profile), Clip::Interlaced, &failure);
    QVERIFY2(!path.isEmpty(), qPrintable(failure));
    const double share = InterlacedShare(path);
    QVERIFY2(share >= 0, "idet reported nothing");
    QVERIFY2(share <= MaxInterlacedShare, qPrintable(QStringLiteral("%1 % of the frames combed").arg(share * 100)));
}

void TestFidelity::variableFrameRate_data()
{
    QTest::addColumn<QString>("profile");
    for (const Profile& profile : Profiles()) {
        if (profile.video)
            QTest::addRow("vfr/%s", profile.label) << profile.label;
    }
}

// No frame of the fast part is lost: a container with timestamps of its
// own keeps every frame, one without them runs at the fastest rate.
void TestFidelity::variableFrameRate()
{
    QFETCH(QString, profile);
    QString failure;
    const QString path = output(ProfileNamed(profile), Clip::VariableRate, &failure);
    QVERIFY2(!path.isEmpty(), qPrintable(failure));
    const int frames = VideoFrames(path);
    QVERIFY2(frames >= PhoneFrames, qPrintable(QStringLiteral("%1 frames of %2").arg(frames).arg(PhoneFrames)));
}

void TestFidelity::audioTracks_data()
{
    QTest::addColumn<QString>("profile");
    for (const Profile& profile : Profiles())
        QTest::addRow("audio tracks/%s", profile.label) << profile.label;
}

// Both languages, in their order, in every container that takes more than
// one audio track; an MP3 holds the first.
void TestFidelity::audioTracks()
{
    QFETCH(QString, profile);
    const Profile& chosen = ProfileNamed(profile);
    QString failure;
    const QString path = output(chosen, Clip::Tracks, &failure);
    QVERIFY2(!path.isEmpty(), qPrintable(failure));
    const QList<QJsonObject> audio = StreamsOf(Probe(path), QStringLiteral("audio"));
    if (!chosen.video) {
        QCOMPARE(audio.size(), 1);
        return;
    }
    QCOMPARE(audio.size(), 2);
    if (chosen.languages) {
        QCOMPARE(Tag(audio.at(0), QStringLiteral("language")), QStringLiteral("eng"));
        QVERIFY2(
            IsFrench(Tag(audio.at(1), QStringLiteral("language"))),
            qPrintable(
                QStringLiteral("second track's language: \"%1\"").arg(Tag(audio.at(1), QStringLiteral("language")))));
    } else {
        QCOMPARE(Tag(audio.at(0), QStringLiteral("title")), QStringLiteral("English"));
        QCOMPARE(Tag(audio.at(1), QStringLiteral("title")), QStringLiteral("Fran\u00e7ais"));
    }
}

void TestFidelity::subtitles_data()
{
    QTest::addColumn<QString>("profile");
    for (const Profile& profile : Profiles()) {
        if (profile.textSubtitles)
            QTest::addRow("subtitles/%s", profile.label) << profile.label;
    }
}

void TestFidelity::subtitles()
{
    QFETCH(QString, profile);
    QString failure;
    const QString path = output(ProfileNamed(profile), Clip::Tracks, &failure);
    QVERIFY2(!path.isEmpty(), qPrintable(failure));
    const QList<QJsonObject> subtitles = StreamsOf(Probe(path), QStringLiteral("subtitle"));
    QCOMPARE(subtitles.size(), 1);
    QCOMPARE(Tag(subtitles.first(), QStringLiteral("language")), QStringLiteral("eng"));
}

void TestFidelity::chaptersAndTitle_data()
{
    QTest::addColumn<QString>("profile");
    for (const Profile& profile : Profiles()) {
        if (profile.chapters)
            QTest::addRow("chapters/%s", profile.label) << profile.label;
    }
}

void TestFidelity::chaptersAndTitle()
{
    QFETCH(QString, profile);
    QString failure;
    const QString path = output(ProfileNamed(profile), Clip::Tracks, &failure);
    QVERIFY2(!path.isEmpty(), qPrintable(failure));
    const QJsonObject probe = Probe(path);
    const QJsonArray chapters = probe.value(QStringLiteral("chapters")).toArray();
    QCOMPARE(chapters.size(), 2);
    QCOMPARE(Tag(chapters.at(1).toObject(), QStringLiteral("title")), QStringLiteral("After"));
    QVERIFY(qAbs(chapters.at(1).toObject().value(QStringLiteral("start_time")).toString().toDouble() - MarkerSeconds) <
            0.05);
    QCOMPARE(Tag(probe.value(QStringLiteral("format")).toObject(), QStringLiteral("title")),
             QStringLiteral("Fidelity Film"));
}

void TestFidelity::hdr_data()
{
    QTest::addColumn<QString>("profile");
    for (const Profile& profile : Profiles()) {
        if (profile.video)
            QTest::addRow("hdr/%s", profile.label) << profile.label;
    }
}

// An 8-bit output of an HDR input is tone-mapped, not cut; the H.265
// profile keeps it HDR.
void TestFidelity::hdr()
{
    QFETCH(QString, profile);
    const Profile& chosen = ProfileNamed(profile);
    QString failure;
    const QString path = output(chosen, Clip::Hdr, &failure);
    QVERIFY2(!path.isEmpty(), qPrintable(failure));
    const QJsonObject video = StreamsOf(Probe(path), QStringLiteral("video")).value(0);
    const QString transfer = video.value(QStringLiteral("color_transfer")).toString();
    if (chosen.keepsHdr) {
        QCOMPARE(transfer, QStringLiteral("smpte2084"));
        QCOMPARE(video.value(QStringLiteral("color_primaries")).toString(), QStringLiteral("bt2020"));
        QCOMPARE(video.value(QStringLiteral("pix_fmt")).toString(), QStringLiteral("yuv420p10le"));
        return;
    }
    QVERIFY2(transfer != QStringLiteral("smpte2084") && transfer != QStringLiteral("arib-std-b67"),
             qPrintable(QStringLiteral("an SDR picture tagged as HDR: ") + transfer));
    const int spread = LumaSpread(path);
    QVERIFY2(spread >= MinHdrSpreadShare * m_sdrSpread,
             qPrintable(QStringLiteral("luma spread %1 against %2 of the SDR picture").arg(spread).arg(m_sdrSpread)));
}

void TestFidelity::creationDate_data()
{
    QTest::addColumn<QString>("profile");
    for (const Profile& profile : Profiles()) {
        if (profile.creationDate)
            QTest::addRow("creation date/%s", profile.label) << profile.label;
    }
}

void TestFidelity::creationDate()
{
    QFETCH(QString, profile);
    QString failure;
    const QString path = output(ProfileNamed(profile), Clip::CreationDate, &failure);
    QVERIFY2(!path.isEmpty(), qPrintable(failure));
    QCOMPARE(Tag(Probe(path).value(QStringLiteral("format")).toObject(), QStringLiteral("creation_time")),
             CreationTime);
}

void TestFidelity::oddSizeDeinterlaced_data()
{
    QTest::addColumn<QString>("profile");
    for (const Profile& profile : Profiles()) {
        if (profile.video)
            QTest::addRow("odd size/%s", profile.label) << profile.label;
    }
}

// "Deinterlace = Yes" and the even frame size together: every filter of
// the profile reaches ffmpeg, so an odd size still converts.
void TestFidelity::oddSizeDeinterlaced()
{
    QFETCH(QString, profile);
    QString failure;
    const QString path = output(ProfileNamed(profile), Clip::OddSize, &failure, QStringLiteral("Deinterlace=Yes"));
    QVERIFY2(!path.isEmpty(), qPrintable(failure));
    const QJsonObject video = StreamsOf(Probe(path), QStringLiteral("video")).value(0);
    QVERIFY(qAbs(video.value(QStringLiteral("width")).toInt() - 321) <= 1);
    QVERIFY(qAbs(video.value(QStringLiteral("height")).toInt() - 241) <= 1);
    QVERIFY(VideoFrames(path) > 0);
}

void TestFidelity::disabledAudio_data()
{
    QTest::addColumn<QString>("profile");
    for (const Profile& profile : Profiles()) {
        if (profile.video)
            QTest::addRow("no audio/%s", profile.label) << profile.label;
    }
}

// Keeping every track never brings back audio the user switched off.
void TestFidelity::disabledAudio()
{
    QFETCH(QString, profile);
    QString failure;
    const QString path = output(ProfileNamed(profile), Clip::Tracks, &failure, QStringLiteral("Disable Audio=Yes"));
    QVERIFY2(!path.isEmpty(), qPrintable(failure));
    const QJsonObject probe = Probe(path);
    QCOMPARE(StreamsOf(probe, QStringLiteral("video")).size(), 1);
    QCOMPARE(StreamsOf(probe, QStringLiteral("audio")).size(), 0);
}

QTEST_GUILESS_MAIN(TestFidelity)
#include "tst_fidelity.moc"
