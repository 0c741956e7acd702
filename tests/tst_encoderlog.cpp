// The encoder's output kept per task, without any window: how the task
// queue holds a log (its limit, its place among the tasks), how the batch
// engine's runs fill it, and how a log reads as text.
#include "ProgramDir.h"

#include "core/conversion/BatchEngine.h"
#include "core/conversion/ConversionChoices.h"
#include "core/conversion/EncoderCommand.h"
#include "core/conversion/EncoderLog.h"
#include "core/platform/PathRules.h"
#include "core/tasks/MediaNames.h"
#include "core/tasks/TaskQueue.h"
#include "core/tasks/TaskRecord.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Every task built here gets the same fixed strings in fields 0 and 2 to 9, except field 3, which
// takes the file's base name; for "/v/a.avi" field 3 is "a". Index -1 takes the path itself, so
// two tasks differ only in their path and that name.
ltvItemData Task(const QString& path)
{
    ltvItemData task;
    SetTaskField(task, -1, path);
    SetTaskField(task, 0, QStringLiteral("00:00:10"));
    SetTaskField(task, 2, QStringLiteral("OK"));
    SetTaskField(task, 3, QFileInfo(path).completeBaseName());
    SetTaskField(task, 4, QStringLiteral(".avi"));
    SetTaskField(task, 5, QStringLiteral("00:00:00.0"));
    SetTaskField(task, 6, QStringLiteral("00:00:10"));
    SetTaskField(task, 7, QStringLiteral("00:00:10"));
    SetTaskField(task, 8, QStringLiteral("00:00:00.0"));
    SetTaskField(task, 9, QStringLiteral("00:00:10"));
    return task;
}

// The queue a, b, c with the logs "log a", "log b", "log c".
void Fill(TaskQueue& queue)
{
    // Each log goes to count() - 1, the row just appended, so row 0 ends with "log a", row 1 with
    // "log b" and row 2 with "log c", and every later comparison starts from that.
    for (const char* name : {"a", "b", "c"}) {
        queue.append(Task(QStringLiteral("/v/%1.avi").arg(QLatin1String(name))));
        queue.appendLog(queue.count() - 1, QByteArray("log ") + name);
    }
}

// Reads the rows in order, so comparing the list checks both each log's bytes and which row holds
// it.
QByteArrayList Logs(const TaskQueue& queue)
{
    QByteArrayList logs;
    for (int row = 0; row < queue.count(); ++row)
        logs << queue.log(row);
    return logs;
}

} // namespace

class TestEncoderLog : public QObject
{
    Q_OBJECT

private slots:
    void logsMoveWithTheirTasks();
    void logKeepsItsEnd_data();
    void logKeepsItsEnd();
    void logText_data();
    void logText();
    void failureReason_data();
    void failureReason();
    void shellQuoting_data();
    void shellQuoting();
    void engineRunsFillLogs();
};

void TestEncoderLog::logsMoveWithTheirTasks()
{
    TaskQueue queue;
    Fill(queue);
    // The spy is made after Fill, so the three appends there are not counted; each signal's first
    // argument is the row whose log changed.
    QSignalSpy announced(&queue, &TaskQueue::logChanged);

    // The bytes are joined as they come, with no separator added, so "log b" and "\nmore" make
    // "log b\nmore".
    queue.appendLog(1, "\nmore");
    // An empty append, a row past the end (the queue has rows 0 to 2) and clearing row -1 all
    // change nothing and send no signal, which is why only one signal is counted below.
    queue.appendLog(1, QByteArray());
    queue.appendLog(3, "no such row");
    queue.clearLog(-1);
    QCOMPARE(Logs(queue), (QByteArrayList{"log a", "log b\nmore", "log c"}));
    QCOMPARE(announced.size(), 1);
    QCOMPARE(announced.at(0).at(0).toInt(), 1);

    // Logs belong to their tasks rather than to row numbers: after the swap row 0 reads "log c"
    // and row 2 reads "log a".
    queue.swap(0, 2);
    QCOMPARE(Logs(queue), (QByteArrayList{"log c", "log b\nmore", "log a"}));
    // Removing row 1 drops its log with it, and the log that was at row 2 moves up to row 1.
    queue.removeAt(1);
    QCOMPARE(Logs(queue), (QByteArrayList{"log c", "log a"}));
    QVERIFY(queue.hasLog(1));
    // The first clear sends a signal and the second, on a log already empty, does not, so the
    // count rises from 1 to 2 only.
    queue.clearLog(1);
    queue.clearLog(1);
    QCOMPARE(announced.size(), 2);
    QVERIFY(!queue.hasLog(1));
    // A row that does not exist reads as an empty log rather than failing.
    QVERIFY(queue.log(5).isEmpty());
    // After clear() a new task at row 0 starts without a log; "log c", which row 0 held before,
    // must not come back.
    queue.clear();
    queue.append(Task(QStringLiteral("/v/d.avi")));
    QVERIFY(!queue.hasLog(0));
}

void TestEncoderLog::logKeepsItsEnd_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QByteArray>("kept");

    // The first line alone fills the limit, so the whole output is over it; what is kept starts at
    // the next whole line, and the cut 'x' line is dropped entirely rather than kept as a tail.
    const QByteArray lines = QByteArray(TaskLogLimit, 'x') + "\nsecond line\nlast line\n";
    QTest::addRow("from the first whole line") << lines << QByteArray("second line\nlast line\n");
    // A lone '\r' counts as a line end when cutting, so the kept text begins at "frame=2", and the
    // '\r' after it stays inside the kept text.
    const QByteArray redrawn = QByteArray(TaskLogLimit, 'x') + "\rframe=2\rError opening output\n";
    QTest::addRow("a carriage return ends a line too") << redrawn << QByteArray("frame=2\rError opening output\n");
    // With no line end anywhere, the last TaskLogLimit bytes are kept: ten 'y' more than the limit
    // leave exactly TaskLogLimit of them.
    const QByteArray oneLine = QByteArray(TaskLogLimit + 10, 'y');
    QTest::addRow("one endless line: its end") << oneLine << QByteArray(TaskLogLimit, 'y');
    // TaskLogLimit - 1 bytes plus the '\n' make exactly TaskLogLimit bytes, which are kept whole:
    // reaching the limit itself is allowed.
    const QByteArray exact = QByteArray(TaskLogLimit - 1, 'z') + '\n';
    QTest::addRow("up to the limit: all of it") << exact << exact;
}

void TestEncoderLog::logKeepsItsEnd()
{
    QFETCH(QByteArray, output);
    QFETCH(QByteArray, kept);
    TaskQueue queue;
    queue.append(Task(QStringLiteral("/v/a.avi")));
    // In chunks of a read's size, as the encoder's output arrives.
    for (qsizetype at = 0; at < output.size(); at += 4095)
        queue.appendLog(0, output.mid(at, 4095));
    // The appends come in 4095-byte pieces, so the trimming must give the same result whether the
    // limit is crossed within one append or across several.
    QCOMPARE(queue.log(0), kept);
    QVERIFY(queue.log(0).size() <= TaskLogLimit);
}

// EncoderLogText turns the raw bytes kept in a log into the text shown for it; each row gives the
// bytes and the text expected.
void TestEncoderLog::logText_data()
{
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<QString>("text");

    QTest::addRow("empty") << QByteArray() << QString();
    QTest::addRow("plain lines") << QByteArray("one\ntwo\n") << QStringLiteral("one\ntwo\n");
    // A last line without '\n' is given one, so every shown text that is not empty ends with a
    // line end.
    QTest::addRow("no line end at the end") << QByteArray("one\ntwo") << QStringLiteral("one\ntwo\n");
    // Within one line each '\r' starts it over, so only what follows the last '\r' before the '\n'
    // is shown: "frame=3 time=1.5 ", trailing blank included.
    QTest::addRow("redrawn progress shows its last state")
        << QByteArray("Output #0\nframe=1 time=0.5 \rframe=2 time=1.0 \rframe=3 time=1.5 \nvideo:1kB\n")
        << QStringLiteral("Output #0\nframe=3 time=1.5 \nvideo:1kB\n");
    // A '\r' right before '\n' is read as part of the line end, not as a redraw that would leave
    // the line empty.
    QTest::addRow("CR LF line ends") << QByteArray("one\r\ntwo\r\n") << QStringLiteral("one\ntwo\n");
    // The bytes are read as UTF-8, so the two bytes in the name become the single letter the
    // expected text holds.
    QTest::addRow("UTF-8 names") << QByteArray("Input #0, avi, from 'K\xc3\xb6ln.avi':\n")
                                 << QStringLiteral("Input #0, avi, from 'K\u00f6ln.avi':\n");
}

void TestEncoderLog::logText()
{
    QFETCH(QByteArray, log);
    QFETCH(QString, text);
    QCOMPARE(EncoderLogText(log), text);
}

// The reason a failed run shows is the last line that says what went
// wrong, never a progress line or ffmpeg's closing words.
void TestEncoderLog::failureReason_data()
{
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<QString>("reason");

    // A note of the adapter's own, starting with its "wmaspi: " marker; on its own it yields no
    // reason at all, as the "only the confinement line" row shows.
    const QByteArray confined = "wmaspi: confined (Landlock ABI 7): ffmpeg may read the system's programs and "
                                "libraries and the input, write only the output file and open no network "
                                "connection.\n";
    QTest::addRow("empty") << QByteArray() << QString();
    QTest::addRow("only the confinement line") << confined << QString();
    // Blank and blank-only lines at the end are passed over, and the line chosen comes back
    // without its line end.
    QTest::addRow("the reason before blank lines")
        << confined + "input\nclip.avi: Invalid data found when processing input\n\n  \n"
        << QStringLiteral("clip.avi: Invalid data found when processing input");
    // The error sits after a progress line that ends in '\r', and after it come figures and the
    // closing line, all of which are passed over for the error.
    QTest::addRow("full disk, then statistics and the closing line")
        << confined + "Output #0, avi, to 'out.avi':\n"
                      "frame=   10 fps=0.0 q=2.0 size=    1024kB time=0.40 bitrate=20000kbits/s speed=1x\r"
                      "av_interleaved_write_frame(): No space left on device\n"
                      "frame=   12 fps=0.0 q=2.0 Lsize=    1100kB time=0.48 bitrate=20000kbits/s speed=1x\n"
                      "video:1000kB audio:50kB subtitle:0kB other streams:0kB global headers:0kB muxing overhead: 4%\n"
                      "Conversion failed!\n"
        << QStringLiteral("av_interleaved_write_frame(): No space left on device");
    // The log ends on a progress line with '\r' and no '\n'; the error before it still wins.
    QTest::addRow("a redrawn progress line is no reason")
        << QByteArray("Error while opening encoder for output stream #0:0\n"
                      "frame=    1 fps=0.0 q=0.0 size=       0kB time=0.00 bitrate=N/A speed=N/A    \r")
        << QStringLiteral("Error while opening encoder for output stream #0:0");
    // A warning on a later line does not take the place of the error before it, so the first line
    // is chosen although it is not the last.
    QTest::addRow("warnings after the error are passed over")
        << QByteArray("Unknown encoder 'nosuch'\n[avi @ 0x1] Past duration 0.999 too large\n")
        << QStringLiteral("Unknown encoder 'nosuch'");
    // A line of the adapter's that ends the log outranks the statistics above it, and is shown
    // without its "wmaspi: " marker.
    QTest::addRow("the adapter's verdict comes last")
        << confined + "frame=   25 fps=0.0 q=1.6 Lsize=      51kB time=1.04 bitrate= 403.6kbits/s speed=34x\n"
                      "video:45kB audio:0kB muxing overhead: 13%\n"
                      "wmaspi: the input changed while it was converted; its output was not kept.\n"
        << QStringLiteral("the input changed while it was converted; its output was not kept.");
    // When no line reads as an error, the closing "Conversion failed!" is skipped and the line
    // before it is taken.
    QTest::addRow("no line states an error: the last other line")
        << QByteArray("banner\nsomething odd happened\nConversion failed!\n")
        << QStringLiteral("something odd happened");
    // The closing statistics say "unknown" and "errors", but are figures,
    // not a reason; an image sequence that failed ends with them.
    QTest::addRow("statistics after the error")
        << QByteArray("av_interleaved_write_frame(): Invalid argument\n"
                      "frame=    4 fps=0.0 q=-0.0 Lsize=N/A time=00:00:00.80 bitrate=N/A speed= 141x    \n"
                      "video:5kB audio:0kB subtitle:0kB other streams:0kB global headers:0kB muxing overhead: unknown\n"
                      "Conversion failed!\n")
        << QStringLiteral("av_interleaved_write_frame(): Invalid argument");
    // The stream and encoder figures here hold "decode errors" and bracketed prefixes like the
    // real error's, yet only the "Could not write header" line is chosen, prefix and all.
    QTest::addRow("statistics of a newer ffmpeg and of the streams")
        << QByteArray("[out#0/image2 @ 0x55d0c0a1b2c0] Could not write header: Invalid argument\n"
                      "[out#0/image2 @ 0x55d0c0a1b2c0] video:5kB audio:0kB subtitle:0kB other streams:0kB "
                      "global headers:0kB muxing overhead: unknown\n"
                      "Input file #0 (clip.avi):\n"
                      "  Input stream #0:0 (video): 4 packets read (5120 bytes); 4 frames decoded; 0 decode errors;\n"
                      "  Total: 4 packets (5120 bytes) demuxed\n"
                      "[libx264 @ 0x5581] frame I:1     Avg QP:25.83  size:   751\n"
                      "[libx264 @ 0x5581] kb/s:9.38\n"
                      "Conversion failed!\n")
        << QStringLiteral("[out#0/image2 @ 0x55d0c0a1b2c0] Could not write header: Invalid argument");
    // With nothing but figures above it, the closing line itself becomes the reason.
    QTest::addRow("only statistics: the closing line")
        << QByteArray("video:5kB audio:0kB subtitle:0kB other streams:0kB global headers:0kB muxing overhead: unknown\n"
                      "[libx264 @ 0x5581] kb/s:9.38\nConversion failed!\n")
        << QStringLiteral("Conversion failed!");
    // The user knows neither the adapter nor the hidden file that stands in
    // for the output while it is written: a line of the adapter's loses its
    // marker, and the hidden file is named as the output, in the adapter's
    // words and in ffmpeg's alike.
    QTest::addRow("the adapter's marker and a temporary name")
        << confined + "wmaspi: cannot create '/srv/out/.gamma.partial-2210.mp3': Permission denied\n"
        << QStringLiteral("cannot create '/srv/out/gamma.mp3': Permission denied");
    // A hidden name is turned back into the output's: the leading dot and ".partial-" with its
    // number go, so ".my clip.v2.partial-77.mp4" reads "my clip.v2.mp4", blanks and inner dots
    // intact.
    QTest::addRow("a temporary name in ffmpeg's words")
        << QByteArray("[mp4 @ 0x1] Error opening output file:/srv/out/.my clip.v2.partial-77.mp4: No space left\n"
                      "Conversion failed!\n")
        << QStringLiteral("[mp4 @ 0x1] Error opening output file:/srv/out/my clip.v2.mp4: No space left");
    // With no folder and no extension, ".notes.partial-5" reads "notes".
    QTest::addRow("a temporary name without an extension or folder")
        << QByteArray("wmaspi: ffmpeg ended well, but wrote nothing into '.notes.partial-5'; nothing was converted.\n")
        << QStringLiteral("ffmpeg ended well, but wrote nothing into 'notes'; nothing was converted.");
    // A marker inside the line is left alone, and neither ".partial-1.avi" (nothing between the
    // dot and ".partial") nor "a.partial-2.avi" (no leading dot) is treated as a hidden name.
    QTest::addRow("the marker only at the start, and names that only look alike")
        << QByteArray("clip.avi: wmaspi: no such thing as /v/.partial-1.avi or /v/a.partial-2.avi\n")
        << QStringLiteral("clip.avi: wmaspi: no such thing as /v/.partial-1.avi or /v/a.partial-2.avi");
    QTest::addRow("only the closing line")
        << QByteArray("Conversion failed!\n") << QStringLiteral("Conversion failed!");
    // The command line at the top names paths and switches that may read
    // like errors; it is never the reason, even when it holds line ends.
    const QByteArray header =
        EncoderLogHeader(QStringLiteral("/opt/fw/wmaspi.dll"),
                         {QStringLiteral("-y"), QStringLiteral("-i"), QStringLiteral("/v/error\ninvalid 'x'.avi"),
                          QStringLiteral("/o/a.avi")});
    // The header's argument holds "error", a line end and "invalid"; none of its lines is taken,
    // and the reason is the line under it.
    QTest::addRow("command line above the output")
        << header + "clip.avi: Invalid data found when processing input\n"
        << QStringLiteral("clip.avi: Invalid data found when processing input");
    // Header lines do not count even as the last other line, so a header with nothing under it
    // gives no reason.
    QTest::addRow("command line alone") << header << QString();
    // Nor are the decisions under it, which say what the conversion left
    // out and why in words that read like errors.
    const QByteArray decided =
        EncoderLogHeader(QStringLiteral("/opt/fw/wmaspi.dll"), {QStringLiteral("-y")},
                         {QStringLiteral("Left out: subtitle track 0:3 (subrip): AVI files cannot hold text subtitles"),
                          QStringLiteral("Kept: audio track 0:1 (aac, \"invalid\ntitle\")")});
    // The decisions say "cannot" and "invalid", yet the reason is still found among the encoder's
    // lines below them.
    QTest::addRow("decisions above the output")
        << decided + "banner\nclip.avi: No such file or directory\nConversion failed!\n"
        << QStringLiteral("clip.avi: No such file or directory");
    // Under the decisions only the closing line is left, so that line is the reason.
    QTest::addRow("decisions alone, then the closing line") << decided + "Conversion failed!\n"
                                                            << QStringLiteral("Conversion failed!");
}

void TestEncoderLog::shellQuoting_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("line");

    // Letters, digits and the characters '-', '_', '/', ':' and '.' go unquoted, while the format
    // "%s\0" is single-quoted for its backslash.
    QTest::addRow("plain words stay bare") << QStringList{QStringLiteral("-c:v"), QStringLiteral("/v/a_b-1.avi")}
                                           << QStringLiteral("printf '%s\\0' -c:v /v/a_b-1.avi");
    // A blank puts single quotes around the word; a single quote inside one becomes '\'' (close
    // the quotes, an escaped quote, open again).
    QTest::addRow("blanks and quotes") << QStringList{QStringLiteral("my clip.avi"), QStringLiteral("it's")}
                                       << QStringLiteral("printf '%s\\0' 'my clip.avi' 'it'\\''s'");
    // An empty expected line means the exact spelling is not compared, only that the shell hands
    // these words back unchanged.
    QTest::addRow("what a shell would expand")
        << QStringList{QStringLiteral("$HOME"), QStringLiteral("`id`"), QStringLiteral("a;b|c&d"),
                       QStringLiteral("*"),     QStringLiteral("~"),    QStringLiteral("\\\"!")}
        << QString();
    // The empty argument must survive as an argument of its own: printf then writes a lone '\0'
    // for it, and the comparison fails if it is dropped.
    QTest::addRow("empty, line end and other scripts")
        << QStringList{QString(), QStringLiteral("two\nlines"), QStringLiteral("fichier été.avi"), QStringLiteral("''")}
        << QString();
}

void TestEncoderLog::shellQuoting()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, line);
    // The format "%s\\0" makes printf write each following argument and then a NUL byte, so the
    // output shows where every argument begins and ends, even one that holds a line end.
    const QString quoted =
        ShellQuotedCommand(QStringLiteral("printf"), QStringList{QStringLiteral("%s\\0")} + arguments);
    if (!line.isEmpty())
        QCOMPARE(quoted, line);
    // Pasted into a shell, the line runs with exactly these arguments.
    QProcess shell;
    // Run through "/bin/sh -c", the line is parsed exactly as a shell parses a line pasted into
    // it.
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), quoted});
    QVERIFY(shell.waitForFinished(10000));
    QByteArray expected;
    // The expected bytes are each argument in UTF-8 followed by '\0', in the order given.
    for (const QString& argument : std::as_const(arguments))
        expected += argument.toUtf8() + '\0';
    QCOMPARE(shell.readAllStandardOutput(), expected);
}

// FailureReason picks the single line shown as the cause of a failed run, as the rows of
// failureReason_data lay out.
void TestEncoderLog::failureReason()
{
    QFETCH(QByteArray, log);
    QFETCH(QString, reason);
    QCOMPARE(FailureReason(log), reason);
}

void TestEncoderLog::engineRunsFillLogs()
{
    ProgramDir dir;
    // FW_FIXTURES_DIR is pasted before the literal at compile time; the fake encoder's script is
    // read from there and installed as the encoder.
    QFile script(QStringLiteral(FW_FIXTURES_DIR "/batch/fake_encoder.sh"));
    QVERIFY(script.open(QIODevice::ReadOnly));
    dir.installFakeEncoder(script.readAll());
    TaskQueue queue;
    queue.append(Task(dir.path() + QStringLiteral("good.avi")));
    queue.append(Task(dir.path() + QStringLiteral("bad.avi")));
    BatchEngine engine;
    // KeepEncoderLogs(engine, queue) ties the engine's runs to the queue's logs; it is called
    // once, before either batch starts, and serves both.
    KeepEncoderLogs(engine, queue);
    QSignalSpy finished(&engine, &BatchEngine::batchFinished);

    BatchPlan plan;
    // The plan's tasks are those of the queue, and the logs are read back from the queue by row.
    plan.tasks = queue.tasks();
    plan.encoderPath = dir.encoderPath();
    plan.outputFolder = dir.path();
    plan.profileExt = QStringLiteral(".mkv");
    // The second batch probes each input first: the log then says what was
    // decided for it, under the command line.
    const QByteArray probed = "Input #0, matroska,webm, from 'x':\n"
                              "  Stream #0:0: Video: h264, yuv420p(progressive), 320x240, 25 fps, 25 tbr, 1k tbn\n";
    for (int batch = 0; batch < 2; ++batch) {
        if (batch == 1) {
            // probe.txt holds the same bytes that are parsed for the expected choices below, so
            // the engine and the check decide from one probe answer.
            dir.write(QStringLiteral("probe.txt"), probed);
            plan.choosesByInput = true;
        }
        QVERIFY(engine.start(plan));
        // The wait ends as soon as batchFinished arrives, at most after 20 seconds.
        QVERIFY(finished.wait(20000));
        // Each task holds its own run's command line and output, whole,
        // once: the second batch's runs replaced the first batch's.
        const QByteArray output = "fake encoder version 1\n"
                                  "  Duration: 00:00:10.00, start: 0.000000, bitrate: 1000 kb/s\n"
                                  "frame=   10 fps=0.0 q=2.0 size=       1kB time=5.00 bitrate=   1.0kbits/s "
                                  "speed=1x\n";
        // A log is expected to be the header built from the exact command ("-y", "-i", the input,
        // the chosen arguments, the output path) with the decisions, then the fake encoder's
        // output once.
        for (int row = 0; row < 2; ++row) {
            const QString input = queue.at(row).FileName;
            // The output is the input's base name in the output folder with the profile's
            // extension: "good.avi" is written as "good.mkv" in that folder.
            const QString out = dir.path() + BaseName(FileNamePart(input)) + QStringLiteral(".mkv");
            // In the first batch the default ConversionChoices adds no arguments and no decisions;
            // in the second, the choices come from the parsed probe answer and ".mkv".
            const ConversionChoices chosen = batch == 1
                                                 ? ChooseConversion(ParseProbeFacts(probed, input), {}, plan.profileExt)
                                                 : ConversionChoices();
            // The log equals one header plus one output, so the second batch's run replaced the
            // first batch's log rather than adding to it.
            QCOMPARE(queue.log(row), EncoderLogHeader(dir.encoderPath(),
                                                      QStringList{QStringLiteral("-y"), QStringLiteral("-i"), input} +
                                                          chosen.arguments + QStringList{out},
                                                      chosen.decisions) +
                                         output);
            // Decisions appear only when the inputs were probed, so the two batches' headers
            // really differ.
            QCOMPARE(chosen.decisions.isEmpty(), batch == 0);
        }
    }
}

// QTEST_GUILESS_MAIN runs these tests under a QCoreApplication, with no window.
QTEST_GUILESS_MAIN(TestEncoderLog)
#include "tst_encoderlog.moc"
