/*
 * Makes short test clips by running ffmpeg on its synthetic lavfi sources and reads facts back
 * with ffprobe. RecipeFor maps each Kind to sources, encoding switches and a container, MakeClip
 * builds the command line from that recipe, and for the rotated phone clip TurnFirstTrack patches
 * the written file afterwards. Every tool call goes through runTool, which waits up to two minutes
 * and warns with the tool's error output on failure.
 */
#include "TestMedia.h"

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QtDebug>
#include <QtEndian>

namespace TestMedia {

namespace {

// ok is set only when the tool finished in time, exited normally and returned code zero; the
// trimmed standard output is returned even when ok is false.
QString runTool(const QString& program, const QStringList& arguments, bool* ok)
{
    QProcess process;
    process.start(program, arguments);
    *ok = process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!*ok)
        qWarning().noquote() << program << arguments.join(u' ') << "failed:" << process.readAllStandardError();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// How one kind of clip is made: lavfi sources (without their duration), the
// switches that encode them and the container they go into.
struct Recipe {
    // An empty video or audio source gives the clip no stream of that kind, because MakeClip adds
    // no input for it.
    QString video; // empty: the clip has no video
    QString audio; // empty: the clip has no audio
    QStringList encoding;
    QString format;
};

QString TestPicture(const QString& size, const QString& rate)
{
    return QStringLiteral("testsrc=size=%1:rate=%2").arg(size, rate);
}

QString Tone(int sampleRate)
{
    return QStringLiteral("sine=frequency=440:sample_rate=%1").arg(sampleRate);
}

QStringList Video(const QString& codec, const QStringList& more = {})
{
    return QStringList{QStringLiteral("-c:v"), codec} + more;
}

QStringList H264(const QString& pixelFormat = QStringLiteral("yuv420p"))
{
    return Video(QStringLiteral("libx264"),
                 {QStringLiteral("-preset"), QStringLiteral("ultrafast"), QStringLiteral("-pix_fmt"), pixelFormat});
}

QStringList Mpeg4()
{
    return Video(QStringLiteral("mpeg4"), {QStringLiteral("-q:v"), QStringLiteral("5")});
}

QStringList Stereo(const QString& codec)
{
    return {QStringLiteral("-c:a"), codec, QStringLiteral("-ac"), QStringLiteral("2")};
}

// Every case pairs a test picture and a 440 Hz tone with the codecs and container of its Kind; the
// sizes and rates here are what the clip really has.
Recipe RecipeFor(Kind kind)
{
    const QString small = QStringLiteral("320x240");
    const QString pal = QStringLiteral("25");
    switch (kind) {
    case Kind::Mpeg4Avi:
        return {TestPicture(small, pal), Tone(44100),
                Mpeg4() + QStringList{QStringLiteral("-c:a"), QStringLiteral("libmp3lame")}, QStringLiteral("avi")};
    case Kind::H264Mp4Bt709:
        return {TestPicture(small, pal), Tone(44100),
                H264() + QStringList{QStringLiteral("-color_primaries"), QStringLiteral("bt709"),
                                     QStringLiteral("-color_trc"), QStringLiteral("bt709"),
                                     QStringLiteral("-colorspace"), QStringLiteral("bt709"), QStringLiteral("-c:a"),
                                     QStringLiteral("aac")},
                QStringLiteral("mp4")};
    case Kind::DvdVob:
        return {TestPicture(QStringLiteral("352x240"), QStringLiteral("30000/1001")), Tone(48000),
                Video(QStringLiteral("mpeg2video"), {QStringLiteral("-b:v"), QStringLiteral("2M")}) +
                    Stereo(QStringLiteral("ac3")),
                QStringLiteral("vob")};
    case Kind::InterlacedMpeg2:
        return {TestPicture(QStringLiteral("352x288"), pal), Tone(44100),
                Video(QStringLiteral("mpeg2video"), {QStringLiteral("-flags"), QStringLiteral("+ilme+ildct"),
                                                     QStringLiteral("-top"), QStringLiteral("1")}) +
                    Stereo(QStringLiteral("mp2")),
                QStringLiteral("vob")};
    case Kind::WindowsMedia:
        return {TestPicture(small, pal), Tone(44100), Video(QStringLiteral("wmv2")) + Stereo(QStringLiteral("wmav2")),
                QStringLiteral("asf")};
    case Kind::H264TenBit:
        return {TestPicture(small, pal), Tone(48000),
                H264(QStringLiteral("yuv420p10le")) + Stereo(QStringLiteral("aac")), QStringLiteral("matroska")};
    case Kind::PhoneRotated:
        return {TestPicture(QStringLiteral("320x180"), QStringLiteral("30")), Tone(48000),
                H264() + Stereo(QStringLiteral("aac")), QStringLiteral("mp4")};
    case Kind::Surround51:
        // The pan filter copies the one mono tone channel into all six channels of the 5.1 layout.
        return {TestPicture(small, pal), Tone(48000),
                H264() + QStringList{QStringLiteral("-af"),
                                     QStringLiteral("pan=5.1(side)|c0=c0|c1=c0|c2=c0|c3=c0|c4=c0|c5=c0"),
                                     QStringLiteral("-c:a"), QStringLiteral("ac3")},
                QStringLiteral("matroska")};
    case Kind::HiResPcmMov:
        return {TestPicture(small, pal), Tone(96000), H264() + Stereo(QStringLiteral("pcm_s24le")),
                QStringLiteral("mov")};
    case Kind::SixtyFps:
        return {TestPicture(small, QStringLiteral("60")), Tone(48000), H264() + Stereo(QStringLiteral("aac")),
                QStringLiteral("mp4")};
    case Kind::UltraHd:
        return {TestPicture(QStringLiteral("3840x2160"), pal), Tone(48000), H264() + Stereo(QStringLiteral("aac")),
                QStringLiteral("mp4")};
    case Kind::OddSize:
        return {TestPicture(QStringLiteral("321x241"), pal), Tone(44100),
                Mpeg4() + Stereo(QStringLiteral("libmp3lame")), QStringLiteral("avi")};
    case Kind::AudioOnly:
        // The "ipod" muxer writes an MP4-family audio file with no video input at all.
        return {QString(), Tone(44100), Stereo(QStringLiteral("aac")), QStringLiteral("ipod")};
    case Kind::VideoOnly:
        return {TestPicture(small, pal), QString(), H264(), QStringLiteral("mp4")};
    }
    // Reached only for a value outside the enumerators; the empty recipe gives ffmpeg no inputs
    // and no format, so it fails and MakeClip returns false.
    return {};
}

// Packs each entry as a 32-bit big-endian word, so nine entries give a 36-byte block that can be
// searched for in the file.
QByteArray DisplayMatrix(const std::initializer_list<quint32>& entries)
{
    QByteArray bytes;
    for (const quint32 entry : entries) {
        const quint32 bigEndian = qToBigEndian(entry);
        bytes.append(reinterpret_cast<const char*>(&bigEndian), sizeof bigEndian);
    }
    return bytes;
}

// Phones store the picture as the sensor saw it and put the turn into the
// display matrix of the video track's header, which players and ffmpeg's
// automatic rotation obey. Not every ffmpeg can write that matrix from the
// command line, so the first track header's identity matrix is replaced here.
bool TurnFirstTrack(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = file.readAll();
    const QByteArray identity = DisplayMatrix({0x00010000, 0, 0, 0, 0x00010000, 0, 0, 0, 0x40000000});
    const QByteArray quarterTurn = DisplayMatrix({0, 0x00010000, 0, 0xFFFF0000, 0, 0, 0, 0, 0x40000000});
    // Only the first track header is looked at; for this recipe that is the video track.
    const qsizetype header = bytes.indexOf("tkhd");
    // The identity block is searched only from that header onward, so an earlier identical byte
    // run elsewhere in the file is not taken.
    const qsizetype matrix = header < 0 ? -1 : bytes.indexOf(identity, header);
    // The matrix sits a fixed few dozen bytes into the track header.
    if (matrix < 0 || matrix - header > 80) {
        qWarning().noquote() << path << "has no track header with a display matrix";
        return false;
    }
    // Both blocks are 36 bytes, so the file keeps its length and every offset in it stays valid.
    bytes.replace(matrix, quarterTurn.size(), quarterTurn);
    // The whole file is written back over itself from the start.
    return file.seek(0) && file.write(bytes) == bytes.size();
}

} // namespace

// For 1.5 seconds, each source gets ":duration=1.50", so both streams are cut at the same time.
bool MakeClip(const QString& path, double seconds, Kind kind)
{
    const QString duration = QStringLiteral(":duration=") + QString::number(seconds, 'f', 2);
    const Recipe recipe = RecipeFor(kind);
    QStringList arguments{QStringLiteral("-nostdin"), QStringLiteral("-y"), QStringLiteral("-loglevel"),
                          QStringLiteral("error")};
    // The video source is added before the audio source, so when both exist, video is input 0.
    for (const QString& source : {recipe.video, recipe.audio}) {
        if (!source.isEmpty())
            arguments << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i") << source + duration;
    }
    // -shortest ends the output with the shorter stream, and -f forces the recipe's container
    // whatever the path's extension says.
    arguments << recipe.encoding << QStringLiteral("-shortest") << QStringLiteral("-f") << recipe.format << path;
    bool ok = false;
    runTool(QStringLiteral("ffmpeg"), arguments, &ok);
    // The rotation is patched in only after ffmpeg has succeeded; a failed patch makes the whole
    // call fail.
    if (ok && kind == Kind::PhoneRotated)
        ok = TurnFirstTrack(path);
    return ok;
}

double ProbeDuration(const QString& path)
{
    bool ok = false;
    const QString text = runTool(QStringLiteral("ffprobe"),
                                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                  QStringLiteral("format=duration"), QStringLiteral("-of"),
                                  QStringLiteral("default=noprint_wrappers=1:nokey=1"), path},
                                 &ok);
    bool converted = false;
    const double value = text.toDouble(&converted);
    // Gives -1 when ffprobe failed or printed something that is not a number, e.g. "N/A".
    return ok && converted ? value : -1;
}

QString ProbeCodec(const QString& path, const QString& streamType)
{
    bool ok = false;
    // Any stream type other than "audio" selects the first video stream.
    const QString selector = streamType == QStringLiteral("audio") ? QStringLiteral("a:0") : QStringLiteral("v:0");
    const QString text = runTool(QStringLiteral("ffprobe"),
                                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                                  selector, QStringLiteral("-show_entries"), QStringLiteral("stream=codec_name"),
                                  QStringLiteral("-of"), QStringLiteral("default=noprint_wrappers=1:nokey=1"), path},
                                 &ok);
    // Only the first output line is kept; an empty string means the run failed or the file has no
    // such stream.
    return ok ? text.section(u'\n', 0, 0) : QString();
}

} // namespace TestMedia
