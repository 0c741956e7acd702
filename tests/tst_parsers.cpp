/*
 * Checks the probe-output parsers, the progress readers and the media-name helpers with Qt Test.
 * Most tests come in pairs: a `_data` slot declares named columns and adds rows, then QtTest runs
 * the slot of the same name once per row. That slot fetches the row's values by column name and
 * compares the helper's result with the expected one. For the stream facts, a helper flattens each
 * parsed result into text, so a single string comparison checks every field. The other tests read
 * a fixture file or compare fixed lists.
 */
#include "core/conversion/ProbeParse.h"
#include "core/conversion/ProgressParse.h"
#include "core/tasks/MediaNames.h"

#include <QFile>
#include <QtTest>
#include <limits>

// Each private slot is a test function for QtTest. A slot ending in `_data` only fills the table
// for its partner slot, and moc sees these slots through Q_OBJECT.
class TestParsers : public QObject
{
    Q_OBJECT

private slots:
    void probeChunk_data();
    void probeChunk();
    void probeRealOutput();
    void probeFacts_data();
    void probeFacts();
    void probeMeasures_data();
    void probeMeasures();
    void progressTime_data();
    void progressTime();
    void clampPercent_data();
    void clampPercent();
    void remainingSeconds_data();
    void remainingSeconds();
    void baseName_data();
    void baseName();
    void inputExtension_data();
    void inputExtension();
    void outputExtension_data();
    void outputExtension();
    void inputTypes();
    void filterText();
    void qtNameFilter_data();
    void qtNameFilter();
};

// Rows pin down how ParseProbeChunk picks the duration text and the video size text out of a raw
// chunk, given the input path the encoder echoes back.
void TestParsers::probeChunk_data()
{
    // The column names must match the QFETCH names in probeChunk exactly, or the fetch fails at
    // run time.
    QTest::addColumn<QByteArray>("chunk");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("duration");
    QTest::addColumn<QString>("videoSize");

    // The size is the third comma-ended field after the "Video" marker, leading blank included: "
    // mpeg4", " yuv420p", then " 640x480". The duration starts after the colon and one more
    // character, so it has no leading blank.
    const QByteArray usual = "Input #0, avi, from '/v/clip.avi':\n"
                             "  Duration: 00:00:10.00, start: 0.000000, bitrate: 100 kb/s\n"
                             "  Stream #0:0: Video: mpeg4, yuv420p, 640x480, 25 fps\n";
    QTest::addRow("usual output") << usual << "/v/clip.avi"
                                  << "00:00:10.00"
                                  << " 640x480";
    // With no comma, neither field has an end, so both come back empty even though "Duration:" is
    // present.
    QTest::addRow("no comma at all") << QByteArray("from '/v/a.avi':\n  Duration: 00:00:10.00 N/A\n") << "/v/a.avi"
                                     << ""
                                     << "";
    // Without "Duration" the first colon after the path leads; without
    // "Video" the fields count on from after the duration's comma.
    QTest::addRow("no Duration") << QByteArray("from '/v/a.avi':\n  Stream: mpeg4, yuv420p, 320x240, 25 fps, x")
                                 << "/v/a.avi"
                                 << "  Stream: mpeg4"
                                 << " 25 fps";
    // With no "Video" marker, the fields after "00:00:05.00," are " start: 0", then " bitrate: 1\n
    // Stream: Audio: mp3", then " 44100 Hz". The third one is taken as the size.
    QTest::addRow("no Video")
        << QByteArray("'/v/a.mp4':\n  Duration: 00:00:05.00, start: 0, bitrate: 1\n  Stream: Audio: mp3, 44100 Hz, "
                      "stereo, fltp")
        << "/v/a.mp4"
        << "00:00:05.00"
        << " 44100 Hz";
    // Without a colon after the marker, the duration text is "ration 1". The size is still the
    // third comma field after "Video", counted the same way as when a colon follows it.
    QTest::addRow("no colon drops one character") << QByteArray("/v/a.avi Duration 1, Video a, b, 3x3, c") << "/v/a.avi"
                                                  << "ration 1"
                                                  << " 3x3";
    // A field only counts once a comma closes it. A trailing "3x3" with nothing after it gives an
    // empty size, while "1," still gives the duration "1".
    QTest::addRow("size is the last field") << QByteArray("/a Duration: 1, Video: a, b, 3x3") << "/a"
                                            << "1"
                                            << "";
    // The echoed path is skipped so that its own words are not taken for the
    // encoder's markers.
    QTest::addRow("path holds the markers")
        << QByteArray("from '/v/Duration: 9, Video: x, y, 1x1, z.avi':\n  Duration: 00:00:03.00, start: 0\n"
                      "  Stream #0:0: Video: mpeg4, yuv420p, 320x240, 25 fps")
        << "/v/Duration: 9, Video: x, y, 1x1, z.avi"
        << "00:00:03.00"
        << " 320x240";
    // The first echoed name differs only in case, so it is not a match. Parsing starts after the
    // lowercase path, which makes the second duration, "2", the one read.
    QTest::addRow("path found case-sensitively")
        << QByteArray("'/v/A.avi' Duration: 1, x '/v/a.avi' Duration: 2, Video: p, q, 5x5, r") << "/v/a.avi"
        << "2"
        << " 5x5";
    // Absent path: the parse starts at the byte before the path's length.
    QTest::addRow("path absent, short") << QByteArray("Duration: 00:00:07.50, x\nVideo: a, b, 2x2, c") << "abcd"
                                        << "00:00:07.50"
                                        << " 2x2";
    // With the path missing, parsing starts at index length−1. Here the path has 26 characters, so
    // it starts at byte 25, the "s" of "start". "Duration" lies behind that point, so the colon
    // after "start" leads and yields "0.000000". In the short row before, "abcd" starts at byte 3,
    // inside "Duration", and the colon after it still yields "00:00:07.50".
    QTest::addRow("path absent, long") << QByteArray("  Duration: 00:00:07.50, start: 0.000000, bitrate: 5\n"
                                                     "  Stream #0:0: Video: h264, yuv420p, 320x240, 25 fps")
                                       << "/a/very/long/path/name.avi"
                                       << "0.000000"
                                       << " 320x240";
    // A path longer than the whole chunk leaves nothing to parse, so both fields are empty.
    QTest::addRow("path longer than the chunk")
        << QByteArray("Duration: 1, Video: a, b, 2x2, c") << QString(100, u'p') << ""
        << "";
    // An empty path starts the parse at the first byte, so the markers are found as usual.
    QTest::addRow("empty path") << QByteArray("Duration: 00:00:01.00, Video: a, b, 8x8, c") << ""
                                << "00:00:01.00"
                                << " 8x8";
    // The explicit length of 60 covers the whole literal, including the bytes after the embedded
    // NUL. A plain char-pointer constructor would already stop at that NUL. Because the parser
    // also stops there, neither field is found.
    QTest::addRow("text ends at the first zero byte")
        << QByteArray("from '/v/a.avi'\0  Duration: 00:00:01.00, Video: a, b, 8x8, c", 60) << "/v/a.avi"
        << ""
        << "";
    // The chunk is built as UTF-8 from a QString. The path, which holds a non-ASCII letter and
    // fake markers, must be matched after the same encoding, so that the markers inside the path
    // are skipped.
    QTest::addRow("non-ASCII path found as UTF-8")
        << QString("from '/v/Café, Duration: 5, Video: p, q, 1x1, r.avi':\n  Duration: 00:00:02.00, start: 0\n"
                   "  Video: a, b, 4x4, c")
               .toUtf8()
        << "/v/Café, Duration: 5, Video: p, q, 1x1, r.avi"
        << "00:00:02.00"
        << " 4x4";
    // A null QByteArray yields empty fields rather than an error.
    QTest::addRow("empty chunk") << QByteArray() << "/v/a.avi"
                                 << ""
                                 << "";
    // Commas inside the pixel format shift the fields of the raw line.
    QTest::addRow("raw bt709 line")
        << QByteArray("'/v/c.mp4':\n  Duration: 00:00:02.00, start: 0.000000, bitrate: 48 kb/s\n"
                      "  Stream #0:0[0x1](und): Video: h264 (High) (avc1 / 0x31637661), yuv420p(tv, bt709, "
                      "progressive), 320x240 [SAR 1:1 DAR 4:3], 45 kb/s")
        << "/v/c.mp4"
        << "00:00:02.00"
        << " bt709";
}

// Runs once per probeChunk_data row and checks only the two string fields of the findings.
void TestParsers::probeChunk()
{
    QFETCH(QByteArray, chunk);
    QFETCH(QString, path);
    QFETCH(QString, duration);
    QFETCH(QString, videoSize);

    const ProbeFindings findings = ParseProbeChunk(chunk, path);
    QCOMPARE(findings.duration, duration);
    QCOMPARE(findings.videoSize, videoSize);
}

// The whole output of a probe by ffmpeg 5.1, banner and configuration
// included (colons and commas before the path must not matter).
void TestParsers::probeRealOutput()
{
    // FW_FIXTURES_DIR is pasted in by string-literal concatenation, so the build must define it as
    // a quoted directory path.
    QFile file(QStringLiteral(FW_FIXTURES_DIR "/probe_ffmpeg51.txt"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray output = file.readAll();
    // The test fails here once the fixture reaches 4095 bytes, before any parsing is checked.
    QVERIFY(output.size() < 4095);

    const ProbeFindings findings = ParseProbeChunk(output, QStringLiteral("/media/in/clip.avi"));
    QCOMPARE(findings.duration, QStringLiteral("00:00:02.04"));
    // The bracketed aspect text stays in the size because it comes before the next comma, so the
    // third field runs up to " [SAR 1:1 DAR 4:3]".
    QCOMPARE(findings.videoSize, QStringLiteral(" 320x240 [SAR 1:1 DAR 4:3]"));
}

namespace {

// The facts in one line each, so that a table row can say them all.
QString Described(const ProbeFacts& facts)
{
    // The first line holds the start time through QString::arg(double), with its default six
    // significant digits, and the two flags printed as 0 or 1.
    QStringList lines{QStringLiteral("start=%1 chapters=%2 created=%3")
                          .arg(facts.startSeconds)
                          .arg(int(facts.hasChapters))
                          .arg(int(facts.hasCreationTime))};
    for (const ProbeStream& s : facts.streams) {
        // Any kind other than video, audio or subtitle, such as an attachment, prints as "o".
        const char* kind = s.kind == ProbeStream::Kind::Video      ? "v"
                           : s.kind == ProbeStream::Kind::Audio    ? "a"
                           : s.kind == ProbeStream::Kind::Subtitle ? "s"
                                                                   : "o";
        // The three-string arg call fills the lowest remaining markers, %3, %4 and %5, in one
        // pass. The default and cover tags add their own leading blanks, so an absent tag leaves
        // nothing behind.
        QString line = QStringLiteral("%1%2 %3 [%4] \"%5\"%6%7")
                           .arg(QLatin1String(kind))
                           .arg(s.index)
                           .arg(s.codec, s.language, s.title)
                           .arg(s.isDefault ? QStringLiteral(" default") : QString())
                           .arg(s.attachedPicture ? QStringLiteral(" cover") : QString());
        // Only video streams get the picture fields. Empty colour names print as "//", which is
        // why rows without colour data expect that text.
        if (s.kind == ProbeStream::Kind::Video) {
            line += QStringLiteral(" %1/%2 <%3> %4/%5/%6 %7fps %8tbr")
                        .arg(s.pixelFormat)
                        .arg(s.bitDepth)
                        .arg(s.fieldOrder, s.colorMatrix, s.colorPrimaries, s.colorTransfer)
                        .arg(s.fps)
                        .arg(s.tbr);
        }
        lines << line;
    }
    // The lines are joined without a trailing newline, so the expected strings end without one
    // too.
    return lines.join(u'\n');
}

} // namespace

// Every stream of the input with what a conversion must keep or mend: the
// texts as ffmpeg 5.1 prints them, and as the adapter rewrites the picture
// line (no commas inside the parentheses).
void TestParsers::probeFacts_data()
{
    // Each row gives a full probe output and the flattened text that Described must produce from
    // ParseProbeFacts.
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QString>("expected");

    // The banner puts colons and commas before the "from '" line. Every row passes with it in
    // place, which shows that text before the path is ignored.
    const QByteArray banner = "ffmpeg version 5.1 Copyright (c) 2000-2022\n  configuration: --enable-gpl\n";
    // The stream's own metadata supplies the audio title, and "(default)" sets the flag only on
    // its own stream. A subtitle's "(forced)" shows nothing, and the attachment is printed as "o".
    // The chapters section and creation_time set both header flags to 1, and yuv420p gives bit
    // depth 8.
    QTest::addRow("tracks, languages, titles, chapters")
        << banner + "Input #0, matroska,webm, from '/in/a.mkv':\n"
                    "  Metadata:\n"
                    "    ENCODER         : Lavf59.27.100\n"
                    "    creation_time   : 2024-05-01T10:00:00.000000Z\n"
                    "  Duration: 00:00:03.04, start: 0.000000, bitrate: 189 kb/s\n"
                    "  Chapters:\n"
                    "    Chapter #0:0: start 0.000000, end 1.500000\n"
                    "      Metadata:\n"
                    "        title           : One\n"
                    "  Stream #0:0: Video: h264 (High), yuv420p(tv progressive), 320x240, [SAR 1:1 DAR 4:3], "
                    "25 fps, 25 tbr, 1k tbn\n"
                    "    Metadata:\n"
                    "      DURATION        : 00:00:03.023000000\n"
                    "  Stream #0:1(eng): Audio: aac (LC), 44100 Hz, stereo, fltp (default)\n"
                    "  Stream #0:2(fre): Audio: aac (LC), 44100 Hz, mono, fltp\n"
                    "    Metadata:\n"
                    "      title           : Version fran\xc3\xa7"
                    "aise\n"
                    "      ENCODER         : Lavc59.37.100 aac\n"
                    "  Stream #0:3(eng): Subtitle: subrip (forced)\n"
                    "  Stream #0:4: Attachment: ttf\n"
                    "    Metadata:\n"
                    "      filename        : font.ttf\n"
                    "At least one output file must be specified\n"
        << QStringLiteral("start=0 chapters=1 created=1\n"
                          "v0 h264 [] \"\" yuv420p/8 <progressive> // 25fps 25tbr\n"
                          "a1 aac [eng] \"\" default\n"
                          "a2 aac [fre] \"Version fran\u00e7aise\"\n"
                          "s3 subrip [eng] \"\"\n"
                          "o4 ttf [] \"\"");
    // Here the pixel-format parentheses hold commas. The field order is still "progressive", and
    // the slash-joined colours split into matrix, primaries and transfer. The "10le" format gives
    // bit depth 10, and the trailing "(default)" marks the stream.
    QTest::addRow("HDR10, as ffmpeg prints it")
        << banner + "Input #0, mov,mp4,m4a,3gp,3g2,mj2, from '/in/a.mp4':\n"
                    "  Duration: 00:00:02.00, start: 0.000000, bitrate: 199 kb/s\n"
                    "  Stream #0:0[0x1](und): Video: hevc (Main 10) (hvc1 / 0x31637668), "
                    "yuv420p10le(tv, bt2020nc/bt2020/smpte2084, progressive), 320x240 [SAR 1:1 DAR 4:3], 183 kb/s, "
                    "25 fps, 25 tbr, 12800 tbn (default)\n"
                    "    Metadata:\n"
                    "      handler_name    : VideoHandler\n"
        << QStringLiteral("start=0 chapters=0 created=0\n"
                          "v0 hevc [] \"\" default yuv420p10le/10 <progressive> bt2020nc/bt2020/smpte2084 25fps 25tbr");
    // Without commas, "tv" and the colour names share one token. The field order stays empty
    // ("<>"), but the three colour names are still read.
    QTest::addRow("HLG, as the adapter writes it")
        << banner + "Input #0, matroska,webm, from '/in/a.mkv':\n"
                    "  Duration: 00:00:02.00, start: 0.000000, bitrate: 199 kb/s\n"
                    "  Stream #0:0: Video: hevc (Main 10), yuv420p10le(tv bt2020nc/bt2020/arib-std-b67), 320x240, "
                    "[SAR 1:1 DAR 4:3], 50 fps, 50 tbr, 1k tbn (default)\n"
        << QStringLiteral("start=0 chapters=0 created=0\n"
                          "v0 hevc [] \"\" default yuv420p10le/10 <> bt2020nc/bt2020/arib-std-b67 50fps 50tbr");
    // The start of 1.472422 is printed by arg(double) with six significant digits, so it shows as
    // 1.47242. Neither the program block nor the side-data lines add streams, and "top first"
    // becomes the field order.
    QTest::addRow("interlaced DVD in MPEG-TS, start time")
        << banner + "Input #0, mpegts, from '/in/a.ts':\n"
                    "  Duration: 00:00:02.09, start: 1.472422, bitrate: 4395 kb/s\n"
                    "  Program 1 \n"
                    "    Metadata:\n"
                    "      service_name    : Service01\n"
                    "  Stream #0:0[0x100]: Video: mpeg2video (Main) ([2][0][0][0] / 0x0002), yuv420p(tv, top first), "
                    "720x576 [SAR 16:15 DAR 4:3], 25 fps, 25 tbr, 90k tbn\n"
                    "    Side data:\n"
                    "      cpb: bitrate max/min/avg: 0/0/0 buffer size: 1130496 vbv_delay: N/A\n"
                    "  Stream #0:1[0x101](deu): Audio: mp2 ([3][0][0][0] / 0x0003), 48000 Hz, stereo, fltp, 384 kb/s\n"
        << QStringLiteral("start=1.47242 chapters=0 created=0\n"
                          "v0 mpeg2video [] \"\" yuv420p/8 <top first> // 25fps 25tbr\n"
                          "a1 mp2 [deu] \"\"");
    // "bottom coded first (swapped)" reads as "bottom first". A single colour name fills all three
    // colour fields.
    QTest::addRow("bottom field first read as swapped, one colour name")
        << banner + "Input #0, avi, from '/in/a.avi':\n"
                    "  Stream #0:0: Video: dvvideo, yuv411p(bt470bg, bottom coded first (swapped)), 720x480, "
                    "29.97 fps, 29.97 tbr, 29.97 tbn\n"
        << QStringLiteral("start=0 chapters=0 created=0\n"
                          "v0 dvvideo [] \"\" yuv411p/8 <bottom first> bt470bg/bt470bg/bt470bg 29.97fps 29.97tbr");
    // A second video with "(attached pic)" is marked as a cover. Having no fps value gives 0, and
    // "90k tbr" expands to 90000. The first video keeps distinct rates, 42.18 fps and 120 tbr.
    QTest::addRow("variable rate, cover picture, no colour")
        << banner + "Input #0, mov,mp4,m4a,3gp,3g2,mj2, from '/in/a.mp4':\n"
                    "  Metadata:\n"
                    "    creation_time   : 2024-05-01T10:00:00.000000Z\n"
                    "  Duration: 00:00:04.02, start: 0.000000, bitrate: 999 kb/s\n"
                    "  Stream #0:0[0x1](und): Video: h264 (Baseline) (avc1 / 0x31637661), yuv420p, 320x240, "
                    "977 kb/s, 42.18 fps, 120 tbr, 1000k tbn (default)\n"
                    "  Stream #0:1[0x2](und): Audio: aac (LC) (mp4a / 0x6134706D), 44100 Hz, mono, fltp, 69 kb/s\n"
                    "  Stream #0:2: Video: mjpeg (Baseline), yuvj420p(pc, bt470bg/unknown/unknown), 600x600, "
                    "90k tbr, 90k tbn (attached pic)\n"
        << QStringLiteral("start=0 chapters=0 created=1\n"
                          "v0 h264 [] \"\" default yuv420p/8 <> // 42.18fps 120tbr\n"
                          "a1 aac [] \"\"\n"
                          "v2 mjpeg [] \"\" cover yuvj420p/8 <> bt470bg/unknown/unknown 0fps 90000tbr");
    // The quoted path holds a newline and a fake stream line. Only the one real audio stream after
    // the path is counted.
    QTest::addRow("a name that looks like a stream counts for nothing")
        << banner + "Input #0, avi, from '/in/x\n  Stream #0:0: Subtitle: ass\n':\n"
                    "  Stream #0:0: Audio: mp3, 44100 Hz, stereo, fltp, 128 kb/s\n"
        << QStringLiteral("start=0 chapters=0 created=0\n"
                          "a0 mp3 [] \"\"");
}

void TestParsers::probeFacts()
{
    QFETCH(QByteArray, output);
    QFETCH(QString, expected);
    // The path is rebuilt from the output itself: it is the text between the first "from '" and
    // the next "':", decoded as UTF-8. In the last row, this keeps the embedded newline and the
    // fake stream line.
    const QString path =
        QString::fromUtf8(output.mid(output.indexOf("from '") + 6)).section(QStringLiteral("':"), 0, 0);
    QCOMPARE(Described(ParseProbeFacts(output, path)), expected);
}

// The sizes, rates and turns the plan of a file goes by.
void TestParsers::probeMeasures_data()
{
    // Rows check the numeric measures of ParseProbeFacts: duration in seconds, bit rates, picture
    // size, display aspect, rotation, sample rate and channel count.
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QString>("expected");

    // "00:01:02.50" becomes 62.5 seconds, and the aspect is the DAR value 16:9. The side-data
    // display matrix gives −90 degrees. The layout "5.1(side)" counts as 6 channels.
    QTest::addRow("MP4 with a turned picture")
        << QByteArray("Input #0, mov,mp4,m4a,3gp,3g2,mj2, from '/in/a.mp4':\n"
                      "  Duration: 00:01:02.50, start: 0.000000, bitrate: 4105 kb/s\n"
                      "  Stream #0:0[0x1](und): Video: h264 (High) (avc1 / 0x31637661), yuv420p(tv, bt709, "
                      "progressive), 1920x1080 [SAR 1:1 DAR 16:9], 3970 kb/s, 29.97 fps, 29.97 tbr, 30k tbn "
                      "(default)\n"
                      "    Metadata:\n      handler_name    : VideoHandler\n"
                      "    Side data:\n      displaymatrix: rotation of -90.00 degrees\n"
                      "  Stream #0:1[0x2](eng): Audio: aac (LC) (mp4a / 0x6134706D), 48000 Hz, 5.1(side), fltp, "
                      "128 kb/s (default)\n")
        << "62.5s 4105kb | 1920x1080 16:9 -90deg 3970kb | 48000Hz 5.1(side)=6 128kb";
    // "N/A" duration and bit rate read as 0, and a video with no DAR has an empty aspect, which
    // leaves a double blank. The rotate tag gives 180, a track without kb/s gives 0, and "3
    // channels" counts as 3.
    QTest::addRow("Matroska names no rate per track; an unknown length")
        << QByteArray("Input #0, matroska,webm, from '/in/a.mkv':\n"
                      "  Duration: N/A, start: 0.000000, bitrate: N/A\n"
                      "  Stream #0:0: Video: mpeg4 (Simple Profile), yuv420p, 321x241, 25 fps, 25 tbr, 1k tbn\n"
                      "    Metadata:\n      rotate          : 180\n"
                      "  Stream #0:1: Audio: pcm_s16le, 44100 Hz, 3 channels, s16, 2116 kb/s\n")
        << "0s 0kb | 321x241  180deg 0kb | 44100Hz 3 channels=3 2116kb";
}

void TestParsers::probeMeasures()
{
    QFETCH(QByteArray, output);
    QFETCH(QString, expected);
    // The path is chosen to match the name each row echoes, by checking whether the output is the
    // Matroska one.
    const ProbeFacts facts =
        ParseProbeFacts(output, QStringLiteral("/in/a") + (output.contains("matroska") ? ".mkv" : ".mp4"));
    QStringList parts{QStringLiteral("%1s %2kb").arg(facts.durationSeconds).arg(facts.bitRate)};
    for (const ProbeStream& s : facts.streams) {
        // Every non-video stream is printed with the audio fields. Both rows hold only one video
        // and one audio stream.
        parts << (s.kind == ProbeStream::Kind::Video ? QStringLiteral("%1x%2 %3 %4deg %5kb")
                                                           .arg(s.width)
                                                           .arg(s.height)
                                                           .arg(s.displayAspect)
                                                           .arg(s.rotation)
                                                           .arg(s.bitRate)
                                                     : QStringLiteral("%1Hz %2=%3 %4kb")
                                                           .arg(s.sampleRate)
                                                           .arg(s.channelLayout)
                                                           .arg(s.channels)
                                                           .arg(s.bitRate));
    }
    QCOMPARE(parts.join(QStringLiteral(" | ")), expected);
}

void TestParsers::progressTime_data()
{
    // Rows describe what ParseProgressTime accepts as a time value in one chunk of progress
    // output, and what it reports when it fails.
    QTest::addColumn<QByteArray>("chunk");
    QTest::addColumn<bool>("found");
    QTest::addColumn<double>("seconds");

    // The number is read from just after "time" plus one character, up to the blank that follows
    // it.
    QTest::addRow("progress line") << QByteArray("frame=   50 fps=0.0 q=2.0 size=   10kB time=12.48 bitrate=6.6kbits/s")
                                   << true << 12.48;
    QTest::addRow("whole number") << QByteArray("time=3 ") << true << 3.0;
    QTest::addRow("any character after time") << QByteArray("time:7.25 x") << true << 7.25;
    // Only the first "time" is examined. An unreadable first value fails the chunk even though a
    // valid one follows.
    QTest::addRow("only the first time counts") << QByteArray("time=abc time=2.0 ") << false << 0.0;
    QTest::addRow("first time wins over a later one") << QByteArray("time=1.5 time=9.0 ") << true << 1.5;
    // The number must be followed by a blank. A value that runs to the end of the chunk is
    // rejected.
    QTest::addRow("no blank after the number") << QByteArray("size=1kB time=12.5") << false << 0.0;
    QTest::addRow("time at the very end") << QByteArray("elapsed time") << false << 0.0;
    QTest::addRow("blank right after the equals sign") << QByteArray("time= 3.0 ") << false << 0.0;
    // Neither a decimal comma nor the hh:mm:ss form counts as a number here.
    QTest::addRow("comma decimal") << QByteArray("time=1,5 ") << false << 0.0;
    QTest::addRow("clock form") << QByteArray("time=00:00:01.50 bitrate") << false << 0.0;
    QTest::addRow("smaller values are still read") << QByteArray("time=0.04 ") << true << 0.04;
    QTest::addRow("negative") << QByteArray("time=-0.02 ") << true << -0.02;
    // Without "time" the text from the fifth byte on is read.
    QTest::addRow("no time, number from the fifth byte") << QByteArray("abcd3.5 x") << true << 3.5;
    // Reading starts at the fifth byte: "abcd3.5 x" gives 3.5, while "frame=1 fps=0" starts at
    // "e=1", which is no number.
    QTest::addRow("no time, nothing there") << QByteArray("frame=1 fps=0") << false << 0.0;
    QTest::addRow("empty") << QByteArray() << false << 0.0;
}

void TestParsers::progressTime()
{
    QFETCH(QByteArray, chunk);
    QFETCH(bool, found);
    QFETCH(double, seconds);

    // The −99 sentinel shows whether a failed parse leaves the output untouched. The rows expect
    // it to remain −99 whenever nothing is found.
    double value = -99;
    QCOMPARE(ParseProgressTime(chunk, &value), found);
    QCOMPARE(value, found ? seconds : -99.0);
}

void TestParsers::clampPercent_data()
{
    // ClampPercent rounds half to even (12.5→12, 13.5→14) and clamps to 0–100. NaN and −∞ give 0,
    // and +∞ gives 100.
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("percent");

    QTest::addRow("tie down to even") << 12.5 << 12;
    QTest::addRow("tie up to even") << 13.5 << 14;
    QTest::addRow("below half") << 49.4 << 49;
    QTest::addRow("above 100") << 150.0 << 100;
    QTest::addRow("just above 100") << 100.4 << 100;
    QTest::addRow("negative") << -3.0 << 0;
    QTest::addRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 0;
    QTest::addRow("endless") << std::numeric_limits<double>::infinity() << 100;
    QTest::addRow("endless negative") << -std::numeric_limits<double>::infinity() << 0;
}

void TestParsers::clampPercent()
{
    QFETCH(double, value);
    QFETCH(int, percent);
    QCOMPARE(ClampPercent(value), percent);
}

void TestParsers::remainingSeconds_data()
{
    // RemainingSeconds scales the elapsed time by the undone share. For example, 30 s at 25% is
    // 30×75/25 = 90, and 10 s at 3% is 10×97/3 ≈ 323.3, which gives 323.
    QTest::addColumn<qint64>("elapsed");
    QTest::addColumn<int>("percent");
    QTest::addColumn<qint64>("previous");
    QTest::addColumn<qint64>("remaining");

    QTest::addRow("a quarter after 30 s") << qint64(30) << 25 << qint64(0) << qint64(90);
    // At 100% the result is 0 whatever the previous estimate. At 0% the previous value is returned
    // unchanged.
    QTest::addRow("done") << qint64(30) << 100 << qint64(5) << qint64(0);
    QTest::addRow("no progress keeps the estimate") << qint64(30) << 0 << qint64(17) << qint64(17);
    // 10×20/80 = 2.5, which rounds half to even to 2.
    QTest::addRow("tie to even") << qint64(10) << 80 << qint64(0) << qint64(2);
    QTest::addRow("rounds to nearest") << qint64(10) << 3 << qint64(0) << qint64(323);
}

void TestParsers::remainingSeconds()
{
    QFETCH(qint64, elapsed);
    QFETCH(int, percent);
    QFETCH(qint64, previous);
    QFETCH(qint64, remaining);
    QCOMPARE(RemainingSeconds(elapsed, percent, previous), remaining);
}

void TestParsers::baseName_data()
{
    // BaseName cuts at the last dot whatever the case of the extension. A name that is only an
    // extension leaves "", and a trailing dot is just removed.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("base");

    QTest::addRow("several dots") << "clip.part1.avi"
                                  << "clip.part1";
    QTest::addRow("no dot") << "movie"
                            << "movie";
    QTest::addRow("only an extension") << ".avi"
                                       << "";
    QTest::addRow("profile in capitals") << "Two.APF"
                                         << "Two";
    QTest::addRow("trailing dot") << "name."
                                  << "name";
    QTest::addRow("empty") << ""
                           << "";
}

void TestParsers::baseName()
{
    QFETCH(QString, name);
    QFETCH(QString, base);
    QCOMPARE(BaseName(name), base);
}

void TestParsers::inputExtension_data()
{
    // The extension is taken from the last dot of the final path part and compared without regard
    // to case. No blanks are trimmed, and a leading-dot name such as ".avi" counts as that
    // extension.
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("accepted");

    QTest::addRow("avi") << "/v/a.avi" << true;
    QTest::addRow("capitals") << "/v/d.AVI" << true;
    QTest::addRow("mixed case mpeg") << "/v/e.MpEg" << true;
    QTest::addRow("every type: asf") << "x.asf" << true;
    QTest::addRow("other type") << "/v/e.mkv" << false;
    QTest::addRow("no extension") << "/v/avi" << false;
    QTest::addRow("dot in a folder name only") << "/v.avi/clip" << false;
    QTest::addRow("last dot counts") << "/v/a.avi.txt" << false;
    QTest::addRow("hidden file named like the type") << "/v/.avi" << true;
    QTest::addRow("extension with a blank") << "/v/a.avi " << false;
    QTest::addRow("empty") << "" << false;
}

void TestParsers::inputExtension()
{
    QFETCH(QString, path);
    QFETCH(bool, accepted);
    // The list of accepted extensions is passed in, so these rows test the match against
    // InputExtensions as it stands.
    QCOMPARE(HasInputExtension(path, InputExtensions()), accepted);
}

void TestParsers::outputExtension_data()
{
    // OutputExtensionOf returns the text from the last dot of the last path part, with the dot and
    // the case kept. A dot in a folder name yields "", and a trailing dot yields ".".
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("extension");

    QTest::addRow("plain") << "holiday.avi"
                           << ".avi";
    QTest::addRow("case kept") << "holiday.MP4"
                               << ".MP4";
    QTest::addRow("last dot") << "a.b.mkv"
                              << ".mkv";
    QTest::addRow("none") << "holiday"
                          << "";
    QTest::addRow("empty") << ""
                           << "";
    QTest::addRow("dot only in a folder") << "my.dir/holiday"
                                          << "";
    QTest::addRow("dot after the separator") << "my.dir/holiday.wmv"
                                             << ".wmv";
    QTest::addRow("trailing dot") << "holiday."
                                  << ".";
}

void TestParsers::outputExtension()
{
    QFETCH(QString, text);
    QFETCH(QString, extension);
    QCOMPARE(OutputExtensionOf(text), extension);
}

void TestParsers::inputTypes()
{
    // The list comparison depends on order, so the extensions must stay in this order. The mask
    // repeats the same order with a ';' after every entry, the last one included.
    QCOMPARE(InputExtensions(), QStringList({".avi", ".mpg", ".mpeg", ".mp4", ".wmv", ".mov", ".vob", ".asf"}));
    QCOMPARE(InputMask(), QStringLiteral("*.avi;*.mpg;*.mpeg;*.mp4;*.wmv;*.mov;*.vob;*.asf;"));
}

void TestParsers::filterText()
{
    // The text alternates caption and pattern, separated by '|'. The first pair covers every
    // supported type, and the last pair matches all files.
    QCOMPARE(OpenDialogFilterText(),
             QStringLiteral("All Support Files(*.avi;*.mpg;*.mpeg;*.mp4;*.wmv;*.mov;*.vob;*.asf;)|*.avi;*.mpg;*.mpeg;*."
                            "mp4;*.wmv;*.mov;*.vob;*.asf;|AVI Files (*.avi)|*.avi|MPG Files (*.mpg)|*.mpg|MPEG Files "
                            "(*.mpeg)|*.mpeg|MP4 Files (*.mp4)|*.mp4|WMV Files (*.wmv)|*.wmv|MOV Files (*.mov)|*.mov|"
                            "VOB Files (*.vob)|*.vob|ASF Files (*.asf)|*.asf|All Files (*.*)|*.*"));
}

void TestParsers::qtNameFilter_data()
{
    // ToQtNameFilter turns each caption/pattern pair into one "Caption (patterns)" entry, with ';'
    // between patterns becoming blanks and entries joined by ";;".
    QTest::addColumn<QString>("filterText");
    QTest::addColumn<QString>("qtFilter");

    QTest::addRow("the open dialog's filter")
        << OpenDialogFilterText()
        << "All Support Files(*.avi;*.mpg;*.mpeg;*.mp4;*.wmv;*.mov;*.vob;*.asf;) (*.avi *.mpg *.mpeg *.mp4 *.wmv *.mov "
           "*.vob *.asf);;AVI Files (*.avi);;MPG Files (*.mpg);;MPEG Files (*.mpeg);;MP4 Files (*.mp4);;WMV Files "
           "(*.wmv);;MOV Files (*.mov);;VOB Files (*.vob);;ASF Files (*.asf);;All Files (*.*)";
    // Patterns are appended in parentheses unless the caption already ends with exactly those
    // patterns. "Clips (*.avi)" still gets "(*.avi *.mov)", because its patterns differ.
    QTest::addRow("caption without patterns") << "Videos|*.avi;*.mp4"
                                              << "Videos (*.avi *.mp4)";
    QTest::addRow("caption showing other patterns") << "Clips (*.avi)|*.avi;*.mov"
                                                    << "Clips (*.avi) (*.avi *.mov)";
    // A trailing '|' leaves an empty last piece that adds nothing. A caption with no pattern after
    // it, such as "Lonely", is kept as it is.
    QTest::addRow("trailing separator") << "AVI Files (*.avi)|*.avi|"
                                        << "AVI Files (*.avi)";
    QTest::addRow("caption without its patterns") << "Lonely"
                                                  << "Lonely";
    QTest::addRow("empty") << ""
                           << "";
}

void TestParsers::qtNameFilter()
{
    QFETCH(QString, filterText);
    QFETCH(QString, qtFilter);
    QCOMPARE(ToQtNameFilter(filterText), qtFilter);
}

// Builds a main() that runs every slot under a QCoreApplication, without creating a GUI
// application.
QTEST_GUILESS_MAIN(TestParsers)
#include "tst_parsers.moc"
