/*
 * Tests the per-file plan that a batch makes. PlanTask turns parsed probe text, a task from
 * TaskOf, the profile's split options, the output extension, the preferences and an
 * already-converted flag into an action and a one-line reason. PlanSwitches and ExpectedTrackCount
 * check the command line that a Copy or AudioOnly plan produces. EstimatedBytes checks the size
 * forecast for each action. CopiedOutputFacts and CopiedOutputProblem judge a finished copy. Every
 * case builds on the probe fragments in the anonymous namespace, joined or edited with replace so
 * that only one fact differs from a file that fits.
 */
#include "core/conversion/ConversionPlan.h"
#include "core/conversion/EncoderCommand.h"
#include "core/conversion/ProbeParse.h"
#include "core/tasks/TaskRecord.h"

#include <QtTest>

// What a batch does with each file, decided from what its probe found and
// what the profile asks for: copy it, convert only its sound, convert it or
// pass it over, and the one line that says why.
class TestConversionPlan : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs each _data slot first and then runs the slot of the same name once per added
    // row, and QFETCH reads that row's columns by name.
    void plan_data();
    void plan();
    void switches_data();
    void switches();
    void estimate();
    void copiedOutput_data();
    void copiedOutput();
    void copiedOutputFacts();
};

namespace {

// The container header lasts 20 s at 4200 kb/s in all, which matches the 20 s that TaskOf gives
// each task, so a whole copy is expected to last as long as the input.
const QByteArray Head = "Input #0, mov,mp4,m4a,3gp,3g2,mj2, from '/in/a':\n"
                        "  Duration: 00:00:20.00, start: 0.000000, bitrate: 4200 kb/s\n";
// The H.264 stream is 1280x720, progressive, 4000 kb/s, with 25 fps and 25 tbr; rows replace
// pieces of this text to change the codec, the size, the scan or the rate.
const QByteArray Video = "  Stream #0:0[0x1](und): Video: h264 (High) (avc1 / 0x31637661), yuv420p(progressive), "
                         "1280x720 [SAR 1:1 DAR 16:9], 4000 kb/s, 25 fps, 25 tbr, 12800 tbn (default)\n";
// The AAC stereo stream is at 96 kb/s; rows replace its codec or rate text to make only the sound
// unfit.
const QByteArray Sound = "  Stream #0:1[0x2](eng): Audio: aac (LC) (mp4a / 0x6134706D), 44100 Hz, stereo, fltp, "
                         "96 kb/s (default)\n";
// Matroska names no bit rate per stream.
const QByteArray MkvHead = "Input #0, matroska,webm, from '/in/a':\n"
                           "  Duration: 00:00:20.00, start: 0.000000, bitrate: 4200 kb/s\n";
// The Matroska stream has no kb/s figure, so a profile rate can only be checked against the file's
// 4200 kb/s total.
const QByteArray MkvVideo =
    "  Stream #0:0: Video: h264 (High), yuv420p(progressive), 1280x720 [SAR 1:1 DAR 16:9], 25 fps, 25 tbr, 1k tbn\n";
const QByteArray MkvSound = "  Stream #0:1(eng): Audio: aac (LC), 44100 Hz, stereo, fltp (default)\n";

// The shipped H.264 + AAC profile at its defaults, with "Auto" sound.
const QString H264 = QStringLiteral(" -c:v libx264 -pix_fmt yuv420p -vf "
                                    "scale=trunc(iw/2)*2:trunc(ih/2)*2,yadif=deint=interlaced -c:a aac -preset medium "
                                    "-g 250 -movflags +faststart");
// This is the reason a fitting Copy gives; the keyframe-cut row appends to it.
const QString H264Fits = QStringLiteral("Copy: H.264 1280x720 and AAC already fit the profile");

// The three booleans fill PlanPreferences in field order; the rows show that the second controls
// exact clip cuts and the third skips files already converted.
PlanPreferences Copying(bool exactCuts = true, bool skip = false)
{
    return {true, exactCuts, skip};
}

// Negative bounds fall back to 0 and 20 s, so TaskOf(-1, -1) is the whole file. Times are written
// as 00:00:SS with the seconds cut by int(), so this only holds below 60 s. For example, TaskOf(5,
// 15) writes 00:00:05, 00:00:15 and a length of 00:00:10.
ltvItemData TaskOf(double clipStart, double clipEnd)
{
    ltvItemData task;
    SetTaskField(task, -1, QStringLiteral("/in/a"));
    SetTaskField(task, 0, QStringLiteral("00:00:20"));
    SetTaskField(task, 5, QStringLiteral("00:00:00"));
    SetTaskField(task, 6, QStringLiteral("00:00:20"));
    const double start = clipStart < 0 ? 0 : clipStart;
    const double end = clipEnd < 0 ? 20 : clipEnd;
    SetTaskField(task, 8, QStringLiteral("00:00:%1").arg(int(start), 2, 10, QLatin1Char('0')));
    SetTaskField(task, 9, QStringLiteral("00:00:%1").arg(int(end), 2, 10, QLatin1Char('0')));
    SetTaskField(task, 7, QStringLiteral("00:00:%1").arg(int(end - start), 2, 10, QLatin1Char('0')));
    return task;
}

} // namespace

// The columns and QFETCH can only carry these types once they are registered with the meta-type
// system.
Q_DECLARE_METATYPE(PlanPreferences)
Q_DECLARE_METATYPE(PlanAction)

void TestConversionPlan::plan_data()
{
    QTest::addColumn<QByteArray>("probe");
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("ext");
    QTest::addColumn<double>("clipStart"); // -1: from the beginning
    QTest::addColumn<double>("clipEnd");   // -1: to the end
    QTest::addColumn<PlanPreferences>("preferences");
    // This flag matters only together with the skip preference, as the two "converted already"
    // rows show.
    QTest::addColumn<bool>("alreadyConverted");
    QTest::addColumn<PlanAction>("action");
    QTest::addColumn<QString>("reason");

    // With the untouched fragments, every stream fits the H264 profile.
    const QByteArray fits = Head + Video + Sound;
    QTest::addRow("H.264 and AAC into the H.264 + AAC MP4 profile")
        << fits << H264 << ".mp4" << -1.0 << -1.0 << Copying() << false << PlanAction::Copy << H264Fits;
    // The default PlanPreferences leaves copying off, so even a file that fits converts.
    QTest::addRow("without the preference, everything converts as it did")
        << fits << H264 << ".mp4" << -1.0 << -1.0 << PlanPreferences() << false << PlanAction::Convert
        << "Convert: \"Copy streams that already fit\" is off";
    // The profile's -b:v acts as a ceiling: 4000 kbps is above 1500 and converts, while the next
    // row's 5000 leaves the stream under it and copies.
    QTest::addRow("a bit rate above the profile's")
        << fits << H264 + " -b:v 1500k"
        << ".mp4" << -1.0 << -1.0 << Copying() << false << PlanAction::Convert
        << "Convert: the profile asks for 1500 kbps, the video has 4000 kbps";
    QTest::addRow("a bit rate below the profile's")
        << fits << H264 + " -b:v 5000k"
        << ".mp4" << -1.0 << -1.0 << Copying() << false << PlanAction::Copy << H264Fits;
    // With no per-stream rate, the file's total of 4200 kbps is under 5000, so the video cannot
    // exceed it and copies.
    QTest::addRow("Matroska names no stream's rate: the file's bounds it")
        << MkvHead + MkvVideo + MkvSound << H264 + " -b:v 5000k"
        << ".mp4" << -1.0 << -1.0 << Copying() << false << PlanAction::Copy << H264Fits;
    QTest::addRow("a different frame rate") << fits << H264 + " -r 30"
                                            << ".mp4" << -1.0 << -1.0 << Copying() << false << PlanAction::Convert
                                            << "Convert: the profile asks for 30 fps, the video has 25 fps";
    // Raising tbr to 30 while fps stays 25 reads as a varying rate, so even a matching -r 25
    // converts.
    QTest::addRow("the rate asked for, but varying")
        << Head + QByteArray(Video).replace("25 tbr", "30 tbr") + Sound << H264 + " -r 25"
        << ".mp4" << -1.0 << -1.0 << Copying() << false << PlanAction::Convert
        << "Convert: the profile asks for 25 fps, the video has a varying rate";
    QTest::addRow("another size") << fits << H264 + " -s 640x360"
                                  << ".mp4" << -1.0 << -1.0 << Copying() << false << PlanAction::Convert
                                  << "Convert: the profile asks for 640x360, the video is 1280x720";
    QTest::addRow("another codec") << Head + QByteArray(Video).replace("h264 (High)", "hevc (Main)") + Sound << H264
                                   << ".mp4" << -1.0 << -1.0 << Copying() << false << PlanAction::Convert
                                   << "Convert: the profile asks for H.264, the video is H.265";
    // yadif=deint=interlaced touches only interlaced frames, so a progressive input copies and a
    // "top first" one converts.
    QTest::addRow("an interlaced picture the profile deinterlaces")
        << Head + QByteArray(Video).replace("(progressive)", "(top first)") + Sound << H264 << ".mp4" << -1.0 << -1.0
        << Copying() << false << PlanAction::Convert
        << "Convert: the profile deinterlaces, the video is interlaced (top first)";
    // scale=trunc(iw/2)*2 would turn 1279 into 1278, so an odd size converts while an even size
    // passes unchanged.
    QTest::addRow("an odd size the profile makes even")
        << Head + QByteArray(Video).replace("1280x720", "1279x720") + Sound << H264 << ".mp4" << -1.0 << -1.0
        << Copying() << false << PlanAction::Convert << "Convert: the profile makes the odd size 1279x720 even";
    // The video still fits, so only the sound is converted, and the reason names both halves.
    QTest::addRow("MP3 sound: only the sound converts")
        << Head + Video + QByteArray(Sound).replace("aac (LC) (mp4a / 0x6134706D)", "mp3 (mp4a / 0x6134706D)") << H264
        << ".mp4" << -1.0 << -1.0 << Copying() << false << PlanAction::AudioOnly
        << "Audio only: H.264 1280x720 already fits the profile; the profile asks for AAC, the sound is MP3";
    QTest::addRow("a sound bit rate above the profile's")
        << Head + Video + QByteArray(Sound).replace("96 kb/s", "192 kb/s") << H264 + " -b:a 128k"
        << ".mp4" << -1.0 << -1.0 << Copying() << false << PlanAction::AudioOnly
        << "Audio only: H.264 1280x720 already fits the profile; the profile asks for 128 kbps of sound, the sound "
           "has 192 kbps";
    // The profile asks for pcm_s16le and the sound already is pcm_s16le, yet the MP4 container
    // rules it out, so the sound is converted anyway.
    QTest::addRow("PCM, which MP4 cannot hold")
        << Head + Video + "  Stream #0:1: Audio: pcm_s16le, 48000 Hz, stereo, s16, 1536 kb/s\n"
        << " -c:v libx264 -c:a pcm_s16le"
        << ".mp4" << -1.0 << -1.0 << Copying() << false << PlanAction::AudioOnly
        << "Audio only: H.264 1280x720 already fits the profile; MP4 files cannot hold PCM sound as it is";
    // A subrip track unfit for MP4 makes the whole file convert, not only the sound; the next row
    // shows Matroska takes the same track.
    QTest::addRow("a subtitle format MP4 cannot hold")
        << MkvHead + MkvVideo + MkvSound + "  Stream #0:2(eng): Subtitle: subrip\n"
        << H264 << ".mp4" << -1.0 << -1.0 << Copying() << false << PlanAction::Convert
        << "Convert: MP4 files cannot hold the subtitle track 0:2 (subrip) as it is";
    QTest::addRow("the same subtitles into Matroska")
        << MkvHead + MkvVideo + MkvSound + "  Stream #0:2(eng): Subtitle: subrip\n"
        << H264 << ".mkv" << -1.0 << -1.0 << Copying() << false << PlanAction::Copy << H264Fits;
    QTest::addRow("a data track") << fits + "  Stream #0:2[0x3](eng): Data: bin_data (text / 0x74786574)\n"
                                  << H264 << ".mp4" << -1.0 << -1.0 << Copying() << false << PlanAction::Convert
                                  << "Convert: MP4 files cannot hold the data track 0:2 (bin_data) as it is";
    // The rotation side data follows the video stream line, just as it does in the probe output.
    const QByteArray turned =
        Head + Video + "    Side data:\n      displaymatrix: rotation of -90.00 degrees\n" + Sound;
    QTest::addRow("a turned picture stays turned in MP4")
        << turned << H264 << ".mp4" << -1.0 << -1.0 << Copying() << false << PlanAction::Copy << H264Fits;
    // 720x1280 is the picture as shown after the -90 degree turn, so it counts as matching.
    QTest::addRow("the size asked for is the turned one")
        << turned << H264 + " -s 720x1280"
        << ".mp4" << -1.0 << -1.0 << Copying() << false << PlanAction::Copy << H264Fits;
    QTest::addRow("Matroska cannot hold the turn")
        << turned << H264 << ".mkv" << -1.0 << -1.0 << Copying() << false << PlanAction::Convert
        << "Convert: the video is turned -90 degrees, which MKV files cannot hold";
    // An exact cut that starts at 5 s cannot come from a stream copy, which starts at a keyframe,
    // so it converts.
    QTest::addRow("a clip with exact cuts")
        << fits << H264 << ".mp4" << 5.0 << -1.0 << Copying() << false << PlanAction::Convert
        << "Convert: H.264 1280x720 and AAC already fit the profile, but the clip must start exactly at 00:00:05 "
           "(\"Exact clip cuts\")";
    // Without exact cuts the copy is allowed and the reason names the keyframe start.
    QTest::addRow("a clip without exact cuts")
        << fits << H264 << ".mp4" << 5.0 << 15.0 << Copying(false) << false << PlanAction::Copy
        << H264Fits + "; the clip starts at the keyframe at or before 00:00:05";
    // A clip that starts at 0 needs no keyframe start, so it still copies with exact cuts on.
    QTest::addRow("a clip that only ends early cuts exactly anyway")
        << fits << H264 << ".mp4" << -1.0 << 15.0 << Copying() << false << PlanAction::Copy << H264Fits;
    QTest::addRow("converted already") << fits << H264 << ".mp4" << -1.0 << -1.0 << Copying(true, true) << true
                                       << PlanAction::Skip << "Skip: its finished output is already there";
    QTest::addRow("converted already, without skipping")
        << fits << H264 << ".mp4" << -1.0 << -1.0 << Copying() << true << PlanAction::Copy << H264Fits;
    QTest::addRow("MPEG-4 in AVI")
        << QByteArray("Input #0, avi, from '/in/a':\n  Duration: 00:00:20.00, start: 0.000000, bitrate: 1500 kb/s\n"
                      "  Stream #0:0: Video: mpeg4 (Simple Profile) (FMP4 / 0x34504D46), yuv420p, 1280x720 [SAR 1:1 "
                      "DAR 16:9], "
                      "1400 kb/s, 25 fps, 25 tbr, 25 tbn\n"
                      "  Stream #0:1: Audio: mp3 (U[0][0][0] / 0x0055), 44100 Hz, stereo, fltp, 128 kb/s\n")
        << H264 << ".mp4" << -1.0 << -1.0 << Copying() << false << PlanAction::Convert
        << "Convert: the profile asks for H.264, the video is MPEG-4";
    QTest::addRow("a profile that leaves out the sound")
        << fits << H264 + " -an"
        << ".mp4" << -1.0 << -1.0 << Copying() << false << PlanAction::Convert
        << "Convert: the profile leaves out the sound";
    QTest::addRow("a switch the plan does not know")
        << fits << H264 + " -ss 3"
        << ".mp4" << -1.0 << -1.0 << Copying() << false << PlanAction::Convert
        << "Convert: the profile sets -ss, which only a conversion does";
    // With an empty probe and an .mp3 output, the format decides before the input is known.
    QTest::addRow("a sound-only output, never probed")
        << QByteArray() << " -vn -c:a libmp3lame"
        << ".mp3" << -1.0 << -1.0 << Copying() << false << PlanAction::Convert
        << "Convert: MP3 files are made by converting";
    QTest::addRow("nothing known of the input") << QByteArray() << H264 << ".mp4" << -1.0 << -1.0 << Copying() << false
                                                << PlanAction::Convert << "Convert: what the input holds is not known";
}

void TestConversionPlan::plan()
{
    QFETCH(QByteArray, probe);
    QFETCH(QString, options);
    QFETCH(QString, ext);
    QFETCH(double, clipStart);
    QFETCH(double, clipEnd);
    QFETCH(PlanPreferences, preferences);
    QFETCH(bool, alreadyConverted);
    QFETCH(PlanAction, action);
    QFETCH(QString, reason);

    // The probe path "/in/a" matches both Head's "from '/in/a'" and the path TaskOf sets.
    const TaskPlan plan = PlanTask(ParseProbeFacts(probe, QStringLiteral("/in/a")), TaskOf(clipStart, clipEnd),
                                   SplitCommandLine(options), ext, preferences, alreadyConverted);
    QCOMPARE(plan.reason, reason);
    QCOMPARE(plan.action, action);
    // keyframeCut must be set exactly when the reason mentions a keyframe, which only the "without
    // exact cuts" row does.
    QCOMPARE(plan.keyframeCut, plan.reason.contains(QStringLiteral("keyframe")));
}

void TestConversionPlan::switches_data()
{
    QTest::addColumn<QByteArray>("probe");
    QTest::addColumn<PlanAction>("action");
    QTest::addColumn<QString>("switches");
    QTest::addColumn<int>("tracks");

    // The creation_time metadata and the mov_text subtitle make three tracks plus header metadata
    // that the switches must carry over.
    const QByteArray fits = Head + "  Metadata:\n    creation_time   : 2024-05-01T10:00:00.000000Z\n" + Video + Sound +
                            "  Stream #0:2(eng): Subtitle: mov_text (tx3g / 0x67337874)\n";
    // A Copy maps all of input 0, copies every codec, keeps the metadata and keeps the profile's
    // -movflags.
    QTest::addRow("a copy keeps every track, the metadata and the container's switches")
        << fits << PlanAction::Copy << " -map 0 -c copy -map_metadata 0 -movflags +faststart" << 3;
    // AudioOnly keeps the profile's -c:a aac, copies the video, maps each of the three tracks by
    // index and gives the subtitle mov_text.
    QTest::addRow("audio only copies the picture and keeps the profile's sound")
        << fits << PlanAction::AudioOnly
        << " -c:a aac -movflags +faststart -c:v copy -map 0:0 -map 0:1 -map 0:2 -c:s:0 mov_text -map_metadata 0" << 3;
}

void TestConversionPlan::switches()
{
    QFETCH(QByteArray, probe);
    QFETCH(PlanAction, action);
    QFETCH(QString, switches);
    QFETCH(int, tracks);

    const ProbeFacts facts = ParseProbeFacts(probe, QStringLiteral("/in/a"));
    // The plan carries only the action; the profile is always H264 and the output always MP4.
    const QStringList made = PlanSwitches({action, QString(), false}, facts, SplitCommandLine(H264), ".mp4");
    QCOMPARE(JoinCommandLine(made), switches);
    // The track count is worked out from the switches just made together with the probe facts.
    QCOMPARE(ExpectedTrackCount(made, facts), tracks);
}

void TestConversionPlan::estimate()
{
    const ProbeFacts facts = ParseProbeFacts(Head + Video + Sound, QStringLiteral("/in/a"));
    // These are the profile rates the estimates multiply: 1000 kbps of video plus 128 kbps of
    // sound.
    const QStringList rated = SplitCommandLine(H264 + " -b:v 1000k -b:a 128k");
    // -1 for none.
    const auto bytes = [&facts](PlanAction action, const ltvItemData& task, const QStringList& options) {
        // The trailing 5000 is a byte figure that a Copy hands back as it stands; value_or turns
        // "no estimate" into -1.
        return EstimatedBytes({action, QString(), false}, facts, task, options, ".mp4", 5000).value_or(-1);
    };
    // (1000 + 128) kb/s over 20 s, and over the 10 s of a clip.
    QCOMPARE(bytes(PlanAction::Convert, TaskOf(-1, -1), rated), qint64(2820000));
    // 1128000 bits/s divided by 8 is 141000 bytes/s; times the 10 s of clip 5 to 15 this is
    // 1410000, and times 20 s it is 2820000.
    QCOMPARE(bytes(PlanAction::Convert, TaskOf(5, 15), rated), qint64(1410000));
    // A rate the profile leaves to the encoder tells nothing.
    QCOMPARE(bytes(PlanAction::Convert, TaskOf(-1, -1), SplitCommandLine(H264)), qint64(-1));
    // A copy is forecast from the byte figure passed in, not from any rate.
    QCOMPARE(bytes(PlanAction::Copy, TaskOf(-1, -1), rated), qint64(5000));
    // The copied picture at its own rate, the sound at the profile's.
    QCOMPARE(bytes(PlanAction::AudioOnly, TaskOf(-1, -1), rated), qint64((4000 + 128) * 1000 / 8 * 20));
    // A skipped file writes nothing, so there is no estimate.
    QCOMPARE(bytes(PlanAction::Skip, TaskOf(-1, -1), rated), qint64(-1));
}

void TestConversionPlan::copiedOutput_data()
{
    QTest::addColumn<bool>("regular");
    QTest::addColumn<QByteArray>("probe");
    // This is the number of seconds a copy may run past the expected length, allowed when it
    // starts at an earlier keyframe.
    QTest::addColumn<double>("slack");
    QTest::addColumn<QString>("problem");

    QTest::addRow("whole") << true << Head + Video + Sound << 0.0 << QString();
    QTest::addRow("not a regular file") << false << Head + Video + Sound << 0.0
                                        << "the copy left no regular file in its place";
    QTest::addRow("a track missing") << true << Head + Video << 0.0 << "the copy holds 1 of the 2 tracks";
    // 19.80 s falls short of the expected 20 with no slack, and the message gives both values to
    // two decimals.
    QTest::addRow("too short") << true << QByteArray(Head).replace("00:00:20.00", "00:00:19.80") + Video + Sound << 0.0
                               << "the copy lasts 19.80 s where 20.00 s were expected";
    // 21.50 s is 1.5 s over 20, which is within the slack of 2, so no problem is reported.
    QTest::addRow("a little longer, from the keyframe before the cut")
        << true << QByteArray(Head).replace("00:00:20.00", "00:00:21.50") + Video + Sound << 2.0 << QString();
}

void TestConversionPlan::copiedOutput()
{
    QFETCH(bool, regular);
    QFETCH(QByteArray, probe);
    QFETCH(double, slack);
    QFETCH(QString, problem);
    // The arguments are whether a regular file exists, the output's facts, the expected 20 s, the
    // slack and the 2 expected tracks; an empty string means the copy passes.
    QCOMPARE(CopiedOutputProblem(regular, ParseProbeFacts(probe, QStringLiteral("/in/a")), 20.0, slack, 2), problem);
}

// What a copy's run says of the file it wrote, as the adapter passes it on:
// the output's tracks (not the input's, nor the mapping) and the last time.
void TestConversionPlan::copiedOutputFacts()
{
    // This is the encoder's log up to its first progress line: the input section, then an "Output
    // #0" section repeating both streams, the stream mapping, and a progress line ended by \r.
    const QByteArray head = Head + Video + Sound +
                            "Output #0, mp4, to '/out/a.mp4':\n  Metadata:\n    encoder         : Lavf59.27.100\n" +
                            Video + "    Metadata:\n      handler_name    : VideoHandler\n" + Sound +
                            "Stream mapping:\n  Stream #0:0 -> #0:0 (copy)\n  Stream #0:1 -> #0:1 (copy)\n"
                            "Press [q] to stop, [?] for help\n"
                            "frame=    0 fps=0.0 q=-1.0 size=       0kB time=0.00 bitrate=N/A speed=N/A    \r";
    // The last progress line reports time=20.01, which becomes the output's duration.
    const QByteArray tail =
        "frame=  300 fps=0.0 q=-1.0 size=    5000kB time=12.00 bitrate=N/A    \r"
        "frame=  500 fps=0.0 q=-1.0 Lsize=   16095kB time=20.01 bitrate=6587.4kbits/s speed=1.59e+03x"
        "    \nvideo:15846kB audio:235kB subtitle:0kB other streams:0kB global headers:0kB\n";
    const ProbeFacts facts = CopiedOutputFacts(head, tail);
    // Two streams are expected here, the ones listed under "Output #0" rather than the input's.
    QCOMPARE(facts.streams.size(), 2);
    QCOMPARE(facts.streams.at(1).codec, QStringLiteral("aac"));
    QCOMPARE(facts.durationSeconds, 20.01);
    // The copy's 2 tracks and 20.01 s pass the check even with zero slack.
    QCOMPARE(CopiedOutputProblem(true, facts, 20.0, 0, 2), QString());
    // A run that never described its output wrote nothing to count on.
    QCOMPARE(CopiedOutputProblem(true, CopiedOutputFacts(Head + Video + Sound, tail), 20.0, 0, 2),
             QStringLiteral("the copy holds 0 of the 2 tracks"));
}

// QTEST_GUILESS_MAIN runs the tests without a GUI application, and the moc include is needed
// because the Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestConversionPlan)
#include "tst_conversionplan.moc"
