/*
 * Tests how a conversion's extra switches are chosen from a probe. Each row of choices_data builds
 * ffmpeg-style probe text from the shared fragments below. choices() parses that text with
 * ParseProbeFacts, then passes the facts to ChooseConversion with the profile's split switches and
 * the output extension. It compares the joined arguments exactly and checks only that the listed
 * decision lines appear among the rest. probeNeeded checks which profiles skip the probe, and that
 * ChooseWithoutProbe then hands the switches back untouched with one decision line.
 */
#include "core/conversion/ConversionChoices.h"
#include "core/conversion/EncoderCommand.h"
#include "core/conversion/ProbeParse.h"

#include <QtTest>

// What a conversion adds to the profile's switches for one input, decided
// from the probe's facts: the streams it keeps and how, and the filters that
// keep the output looking, sounding and playing like the input.
class TestConversionChoices : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs choices once for each row that choices_data adds, and probeNeeded likewise for
    // probeNeeded_data.
    void choices_data();
    void choices();
    void probeNeeded_data();
    void probeNeeded();
};

namespace {

// Every probe text except the last row's starts with this header, whose path matches the "/in/a"
// that choices() passes to the parser.
const QByteArray Head =
    "Input #0, matroska,webm, from '/in/a':\n  Duration: 00:00:03.00, start: 0.000000, bitrate: 1 kb/s\n";
// A single progressive h264 picture at stream 0:0; rows built on it expect the deinterlace
// decision to leave frames alone.
const QByteArray Progressive =
    "  Stream #0:0: Video: h264 (High), yuv420p(tv, bt709, progressive), 320x240 [SAR 1:1 DAR 4:3], 25 fps, 25 tbr, "
    "1k tbn\n";
// Streams 0:1 to 0:4 are two audio tracks, one subtitle and one attachment; no row maps the
// attachment, and the title "VF" reappears quoted in decision text.
const QByteArray Tracks = "  Stream #0:1(eng): Audio: aac (LC), 48000 Hz, stereo, fltp (default)\n"
                          "  Stream #0:2(fre): Audio: ac3, 48000 Hz, 5.1(side), fltp, 384 kb/s\n"
                          "    Metadata:\n"
                          "      title           : VF\n"
                          "  Stream #0:3(eng): Subtitle: subrip\n"
                          "  Stream #0:4: Attachment: ttf\n";
// With this container metadata present, the expected arguments carry -map_metadata 0 and the
// decisions say the creation date is kept.
const QByteArray Created = "  Metadata:\n    creation_time   : 2024-05-01T10:00:00.000000Z\n";
// One chapter: MP4 keeps it, while the AVI row says chapters are left out.
const QByteArray Chapters = "  Chapters:\n    Chapter #0:0: start 0.000000, end 1.500000\n";

// An H.264 profile that already has a -vf chain, so the HDR row shows the tone map appended to
// that chain after a comma rather than added as a second -vf.
const QString H264 =
    QStringLiteral(" -c:v libx264 -pix_fmt yuv420p -vf scale=trunc(iw/2)*2:trunc(ih/2)*2,yadif=deint=interlaced "
                   "-c:a aac -b:a 128k -preset medium -movflags +faststart");
// An AVI profile with its own -vf and -af; the AVI row shows Pad joined to the existing -af with a
// comma.
const QString Avi = QStringLiteral(" -c:v mpeg4 -vf yadif=deint=interlaced -c:a libmp3lame -af volume=2");
// Shared by the PQ and HLG cases; only the head differs, e.g. tin=smpte2084 with rin=tv versus
// tin=arib-std-b67 with rin=pc.
const QString ToneMapTail = QStringLiteral(
    ":t=linear:p=bt2020:npl=100,format=gbrpf32le,zscale=p=bt709,tonemap=tonemap=mobius:desat=0,zscale=t=bt709:"
    "m=bt709:r=tv,format=yuv420p");
const QString ToneMap = QStringLiteral("zscale=tin=smpte2084:min=bt2020nc:pin=bt2020:rin=tv") + ToneMapTail;
// The silence-padding filter that only the AVI rows with sound expect.
const QString Pad = QStringLiteral("aresample=async=1:min_hard_comp=0.01:first_pts=0");

} // namespace

void TestConversionChoices::choices_data()
{
    QTest::addColumn<QByteArray>("probe");
    // The profile's switches as one string; choices() splits it with SplitCommandLine.
    QTest::addColumn<QString>("options");
    // The output type with its leading dot, e.g. ".mp4".
    QTest::addColumn<QString>("ext");
    // The switches after the choices, as switch text.
    QTest::addColumn<QString>("arguments");
    // Lines the decisions must hold (among others).
    QTest::addColumn<QStringList>("told");

    // Five streams 0:0 to 0:4, so a full keep maps 0:0 through 0:3 and drops the 0:4 attachment.
    const QByteArray multi = Head + Created + Chapters + Progressive + Tracks;
    // -c:s:0 counts output subtitle streams, not input indices: 0:3 is the first subtitle kept, so
    // it gets index 0.
    QTest::addRow("every track into MP4, subtitles as mov_text")
        << multi << H264 << ".mp4"
        << H264 +
               " -map 0:0 -map 0:1 -map 0:2 -map 0:3 -c:s:0 mov_text -map_metadata 0 -fps_mode vfr -enc_time_base:v -1"
        << QStringList{"Kept: audio track 0:1 (aac, eng, default)",
                       "Kept: audio track 0:2 (ac3, fre, \"VF\")",
                       "Kept: subtitle track 0:3 (subrip, eng) as mov_text",
                       "Left out: other track 0:4 (ttf): only pictures, sound and subtitles are converted",
                       "Chapters: kept",
                       "Creation date: kept",
                       "Deinterlace: Auto, the input is progressive: its frames pass untouched",
                       "Colour: not tone-mapped, the input is not HDR",
                       "Frame rate: every frame keeps its own time"};
    // The second output audio stream comes from the "fre" input track, so it is retagged
    // language=fra with -metadata:s:a:1.
    QTest::addRow("QuickTime names French its own way")
        << multi << " -c:v libx264"
        << ".mov"
        << " -c:v libx264 -map 0:0 -map 0:1 -map 0:2 -map 0:3 -c:s:0 mov_text -metadata:s:a:1 language=fra "
           "-map_metadata 0 -fps_mode vfr -enc_time_base:v -1"
        << QStringList{"Kept: audio track 0:2 (ac3, fre, \"VF\")"};
    // The codec chosen per subtitle, in output order 0 to 3: subrip to srt, ass stays ass,
    // mov_text to srt, and the PGS picture track is copied.
    QTest::addRow("SubRip stays SubRip in MKV, ASS stays ASS")
        << Head + Progressive +
               "  Stream #0:1: Subtitle: subrip\n  Stream #0:2: Subtitle: ass\n"
               "  Stream #0:3: Subtitle: mov_text\n  Stream #0:4: Subtitle: hdmv_pgs_subtitle\n"
        << H264 << ".mkv"
        << H264 + " -map 0:0 -map 0:1 -map 0:2 -map 0:3 -map 0:4 -c:s:0 srt -c:s:1 ass -c:s:2 srt -c:s:3 copy "
                  "-fps_mode vfr -enc_time_base:v -1"
        << QStringList{"Kept: subtitle track 0:4 (hdmv_pgs_subtitle) as hdmv_pgs_subtitle"};
    // The ass track becomes WebVTT, and the picture subtitle is left out, so only 0:0 and 0:1 are
    // mapped.
    QTest::addRow("WebM takes WebVTT, MP4 no picture subtitles")
        << Head + Progressive + "  Stream #0:1: Subtitle: ass\n  Stream #0:2: Subtitle: dvd_subtitle\n"
        << H264 << ".webm" << H264 + " -map 0:0 -map 0:1 -c:s:0 webvtt -fps_mode vfr -enc_time_base:v -1"
        << QStringList{"Left out: subtitle track 0:2 (dvd_subtitle): WEBM files cannot hold picture subtitles"};
    // No subtitle map and no -fps_mode here: the decisions say the input's own frame rate is used.
    QTest::addRow("AVI: no subtitles, no chapters, audio padded after the profile's filter")
        << multi << Avi << ".avi"
        << " -c:v mpeg4 -vf yadif=deint=interlaced -c:a libmp3lame -af volume=2," + Pad +
               " -map 0:0 -map 0:1 -map 0:2 -map_metadata 0"
        << QStringList{"Left out: subtitle track 0:3 (subrip, eng): AVI files cannot hold text subtitles",
                       "Chapters: left out, AVI files cannot hold them", "Frame rate: the input's own",
                       "Languages: left out, AVI files cannot hold a track's language",
                       "Sync: audio that starts after the picture is padded with silence (AVI files hold no start "
                       "times)"};
    // With no -af in the profile, the expected arguments start a new " -af" after the maps; with
    // no metadata or chapters there is no -map_metadata.
    QTest::addRow("AVI without a filter of the profile starts the audio chain")
        << Head + Progressive + "  Stream #0:1: Audio: mp3, 44100 Hz, stereo, fltp\n"
        << " -c:v mpeg4"
        << ".avi"
        << " -c:v mpeg4 -map 0:0 -map 0:1 -af " + Pad
        << QStringList{"Deinterlace: No, the input is progressive: nothing to do"};
    // Under -an neither audio track is mapped, but the subtitle 0:3 still is.
    QTest::addRow("Disable Audio drops every sound track")
        << multi << H264 + " -an"
        << ".mkv" << H264 + " -an -map 0:0 -map 0:3 -c:s:0 srt -map_metadata 0 -fps_mode vfr -enc_time_base:v -1"
        << QStringList{"Left out: audio track 0:2 (ac3, fre, \"VF\"): the profile disables audio"};
    // Under -vn the video and its subtitle go unmapped, and no -fps_mode is added since there is
    // no picture.
    QTest::addRow("Disable Video drops the picture and the subtitles")
        << multi << " -vn -c:a aac"
        << ".mp4"
        << " -vn -c:a aac -map 0:1 -map 0:2 -map_metadata 0"
        << QStringList{"Left out: video track 0:0 (h264): the profile disables video",
                       "Left out: subtitle track 0:3 (subrip, eng): the output has no picture"};
    // The track marked default, 0:1, is kept over 0:0, and the attached cover is dropped.
    QTest::addRow("MP3 takes the default sound track alone")
        << Head + "  Stream #0:0: Audio: aac, 48000 Hz, stereo, fltp\n"
                  "  Stream #0:1(fre): Audio: aac, 48000 Hz, stereo, fltp (default)\n"
                  "  Stream #0:2: Video: mjpeg, yuvj420p(pc), 600x600, 90k tbr, 90k tbn (attached pic)\n"
        << " -vn -c:a libmp3lame"
        << ".mp3"
        << " -vn -c:a libmp3lame -map 0:1"
        << QStringList{"Left out: audio track 0:0 (aac): MP3 files hold one sound track",
                       "Left out: video track 0:2 (mjpeg): MP3 files hold no picture"};
    // Renumbering Progressive to 0:1 puts the cover first; the expected map shows the moving
    // picture chosen over it.
    QTest::addRow("a moving picture before a cover")
        << Head + "  Stream #0:0: Video: mjpeg, yuvj420p(pc), 600x600, 90k tbr, 90k tbn (attached pic)\n" +
               QByteArray(Progressive).replace("#0:0", "#0:1")
        << " -c:v libx264"
        << ".mkv"
        << " -c:v libx264 -map 0:1 -fps_mode vfr -enc_time_base:v -1"
        << QStringList{"Left out: video track 0:0 (mjpeg): one picture track is converted"};
    // "top first" marks the field order that the two rows below report.
    const QByteArray interlaced =
        Head + "  Stream #0:0: Video: mpeg2video (Main), yuv420p(tv, top first), 720x576, 25 fps, 25 tbr, 90k tbn\n";
    // The profile's yadif filter makes the decision "Auto"; the row after, without it, reports
    // "No".
    QTest::addRow("interlaced input, Auto") << interlaced << " -vf yadif=deint=interlaced"
                                            << ".mp4"
                                            << " -vf yadif=deint=interlaced -map 0:0 -fps_mode vfr -enc_time_base:v -1"
                                            << QStringList{"Deinterlace: Auto, the input is interlaced (top first): "
                                                           "frames marked interlaced are deinterlaced"};
    QTest::addRow("interlaced input, No") << interlaced << " -c:v mpeg4"
                                          << ".mp4"
                                          << " -c:v mpeg4 -map 0:0 -fps_mode vfr -enc_time_base:v -1"
                                          << QStringList{"Deinterlace: No, the input is interlaced (top first): it "
                                                         "stays interlaced"};
    // The colour triple reads colourspace/primaries/transfer, as the expected tags of the HLG
    // H.265 row show.
    const QByteArray hdr = Head + "  Stream #0:0: Video: hevc (Main 10), yuv420p10le(tv, bt2020nc/bt2020/smpte2084, "
                                  "progressive), 320x240, 25 fps, 25 tbr, 1k tbn\n";
    // The tone map is joined after yadif inside the profile's -vf, and the BT.709 tags follow the
    // maps.
    QTest::addRow("HDR to an 8-bit profile is tone-mapped after the profile's filters")
        << hdr << H264 << ".mp4"
        << " -c:v libx264 -pix_fmt yuv420p -vf scale=trunc(iw/2)*2:trunc(ih/2)*2,yadif=deint=interlaced," + ToneMap +
               " -c:a aac -b:a 128k -preset medium -movflags +faststart -map 0:0 -color_primaries bt709 -color_trc "
               "bt709 -colorspace bt709 -fps_mode vfr -enc_time_base:v -1"
        << QStringList{"Colour: HDR (smpte2084) tone-mapped to SDR, tagged BT.709"};
    // No -vf in the profile, so a new -vf with the tone map is added after the map; AVI gets no
    // -fps_mode.
    QTest::addRow("HDR to AVI, no filter before")
        << hdr << " -c:v mpeg4"
        << ".avi"
        << " -c:v mpeg4 -map 0:0 -vf " + ToneMap + " -color_primaries bt709 -color_trc bt709 -colorspace bt709"
        << QStringList{};
    // Unnamed primaries still yield pin=bt2020, and the pc range becomes rin=pc.
    QTest::addRow("HLG with its primaries unnamed is tone-mapped from BT.2020")
        << Head + "  Stream #0:0: Video: hevc (Main 10), yuv420p10le(pc, unknown/unknown/arib-std-b67), 320x240, "
                  "50 fps, 50 tbr, 1k tbn\n"
        << " -c:v wmv2"
        << ".wmv"
        << " -c:v wmv2 -map 0:0 -vf zscale=tin=arib-std-b67:min=bt2020nc:pin=bt2020:rin=pc" + ToneMapTail +
               " -color_primaries bt709 -color_trc bt709 -colorspace bt709"
        << QStringList{"Colour: HDR (arib-std-b67) tone-mapped to SDR, tagged BT.709"};
    // Kept as HDR: the profile's -pix_fmt yuv420p is rewritten in place to yuv420p10le, and the
    // input's own tags are copied.
    QTest::addRow("HLG stays HDR in H.265")
        << Head + "  Stream #0:0: Video: hevc (Main 10), yuv420p10le(tv bt2020nc/bt2020/arib-std-b67), 320x240, "
                  "50 fps, 50 tbr, 1k tbn\n"
        << " -c:v libx265 -pix_fmt yuv420p"
        << ".mp4"
        << " -c:v libx265 -pix_fmt yuv420p10le -map 0:0 -color_primaries bt2020 -color_trc arib-std-b67 -colorspace "
           "bt2020nc -fps_mode vfr -enc_time_base:v -1"
        << QStringList{"Colour: HDR (arib-std-b67) kept as HDR, 10-bit, tagged bt2020/arib-std-b67/bt2020nc"};
    // Without HDR the same H.265 profile keeps its 8-bit pixel format.
    QTest::addRow("SDR in H.265 stays 8-bit")
        << Head + Progressive << " -c:v libx265 -pix_fmt yuv420p"
        << ".mp4"
        << " -c:v libx265 -pix_fmt yuv420p -map 0:0 -fps_mode vfr -enc_time_base:v -1" << QStringList{};
    // 42.18 fps on average against a 24 tbr is what marks this rate as varying.
    const QByteArray vfr =
        Head + "  Stream #0:0: Video: h264, yuv420p(progressive), 320x240, 42.18 fps, 24 tbr, 1000k tbn\n";
    // The base rate 24 lies below the floor, so the constant rate becomes 60.
    QTest::addRow("varying rate into WMV: constant, never below 60")
        << vfr << " -c:v wmv2"
        << ".wmv"
        << " -c:v wmv2 -map 0:0 -fps_mode cfr -r 60"
        << QStringList{"Frame rate: the input's rate varies, made constant at 60 (WMV files hold one rate)"};
    // A base rate of 120 is above the floor of 60, so 120 is kept.
    QTest::addRow("varying rate with a high base rate into AVI")
        << Head + "  Stream #0:0: Video: h264, yuv420p, 320x240, 42.18 fps, 120 tbr, 1000k tbn\n"
        << " -c:v mpeg4"
        << ".avi"
        << " -c:v mpeg4 -map 0:0 -fps_mode cfr -r 120" << QStringList{};
    // A base rate of 119.88 is written as the exact fraction 120000/1001.
    QTest::addRow("NTSC rate written exactly")
        << Head + "  Stream #0:0: Video: h264, yuv420p, 320x240, 71.2 fps, 119.88 tbr, 1000k tbn\n"
        << " -c:v mpeg4"
        << ".avi"
        << " -c:v mpeg4 -map 0:0 -fps_mode cfr -r 120000/1001" << QStringList{};
    // With -r in the profile, neither -fps_mode nor a second -r is added.
    QTest::addRow("the profile's rate wins")
        << vfr << " -c:v wmv2 -r 25"
        << ".wmv"
        << " -c:v wmv2 -r 25 -map 0:0" << QStringList{"Frame rate: 25, as the profile sets it"};
    // A copied HDR picture gets no tone map and no colour tags.
    QTest::addRow("a copied picture takes no filter") << hdr << " -c:v copy"
                                                      << ".mkv"
                                                      << " -c:v copy -map 0:0" << QStringList{};
    // Text the parser finds no streams in leaves the profile's switches unchanged.
    QTest::addRow("nothing known, nothing changed")
        << QByteArray("wmaspi: the encoder could not be run\n") << H264 << ".mp4" << H264 << QStringList{};
}

void TestConversionChoices::choices()
{
    QFETCH(QByteArray, probe);
    QFETCH(QString, options);
    QFETCH(QString, ext);
    QFETCH(QString, arguments);
    QFETCH(QStringList, told);

    const ConversionChoices choices =
        ChooseConversion(ParseProbeFacts(probe, QStringLiteral("/in/a")), SplitCommandLine(options), ext);
    // The whole argument list must match, order included.
    QCOMPARE(JoinCommandLine(choices.arguments), arguments);
    // Each expected line need only be present; other decision lines may appear, and an empty list
    // checks nothing.
    for (const QString& line : std::as_const(told)) {
        if (!choices.decisions.contains(line))
            QFAIL(qPrintable(QStringLiteral("missing \"%1\" in:\n%2").arg(line, choices.decisions.join(u'\n'))));
    }
}

// An output whose choices do not depend on the input is converted without
// probing it first; every other output is probed.
void TestConversionChoices::probeNeeded_data()
{
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("profileExt");
    QTest::addColumn<bool>("needed");
    QTest::addRow("MP3") << " -vn -c:a libmp3lame -b:a 192k"
                         << ".mp3" << false;
    // The uppercase ".MP3" still skips the probe.
    QTest::addRow("MP3 without -vn") << " -c:a libmp3lame"
                                     << ".MP3" << false;
    QTest::addRow("MP3 without sound") << " -vn -an"
                                       << ".mp3" << false;
    QTest::addRow("AVI") << Avi << ".avi" << true;
    // Even without a picture, MP4 output is probed.
    QTest::addRow("MP4 without picture, several tracks") << " -vn -c:a aac"
                                                         << ".mp4" << true;
    QTest::addRow("MKV without picture") << " -vn"
                                         << ".mkv" << true;
    QTest::addRow("MP4") << H264 << ".mp4" << true;
    // An extension not listed is probed.
    QTest::addRow("a type not listed") << " -c:v mpeg4"
                                       << ".xyz" << true;
}

void TestConversionChoices::probeNeeded()
{
    QFETCH(QString, options);
    QFETCH(QString, profileExt);
    QFETCH(bool, needed);
    const QStringList switches = SplitCommandLine(options);
    QCOMPARE(ChoicesNeedProbe(switches, profileExt), needed);
    // When no probe is needed, the choices must be exactly the profile's switches plus a single
    // decision line.
    if (!needed) {
        const ConversionChoices choices = ChooseWithoutProbe(switches);
        QCOMPARE(choices.arguments, switches);
        QCOMPARE(choices.decisions.size(), 1);
    }
}

QTEST_GUILESS_MAIN(TestConversionChoices)
#include "tst_conversionchoices.moc"
