/*
 * Tests three layers of running the encoder: the pure helpers that build, split and join command
 * lines and plan what the adapter hands ffmpeg; the adapter executable run on its own against real
 * ffmpeg or a shell script named ffmpeg placed beside a copy of it; and EncoderProcess, which
 * starts the adapter and reports output chunks, the end of the run and start failures through
 * signals. Every folder a test makes comes from newFolder and lives until the test object is
 * destroyed. initTestCase makes the two one-second clips in m_avi and m_mp4 before anything else,
 * and other tests only read them or copy them first. Most adapter checks end by listing hidden
 * "*.partial-*" files, because every way a run can end must leave none behind.
 */
#include "InputReaders.h"
#include "RunPlan.h"
#include "core/conversion/EncoderCommand.h"
#include "core/conversion/EncoderLog.h"
#include "core/conversion/EncoderProcess.h"

#include "TestMedia.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Path of the built adapter, fixed when the tests are compiled; initTestCase verifies it is
// executable before any test starts it.
const QString Adapter = QStringLiteral(FW_ADAPTER_PATH);

// Slows real ffmpeg down to a fifth of real time, so a 1 s clip converts
// for about 5 s: long enough to stop or kill it in the middle.
const QString SlowOptions = QStringLiteral(" -vf realtime=speed=0.2 -c:v mpeg4 -an");

// The program's reading of the frame size: after the first "Video" that
// follows "Duration", skip twice past a comma and take the text up to the
// next comma.
QByteArray VideoSizeField(const QByteArray& output)
{
    // Worked example with the adapter's rewritten line "Video: mpeg4 (Simple Profile) (FMP4 /
    // 0x34504D46), yuv420p, 320x240, [SAR ...": the first comma skipped ends the codec part, the
    // second ends "yuv420p", and the text up to the next comma is " 320x240", leading blank
    // included.
    QByteArray rest = output.mid(output.indexOf("Duration"));
    rest = rest.mid(rest.indexOf("Video"));
    // This fixed count of two only works because the adapter drops the commas inside "(tv, bt709,
    // ...)" and adds one after the size, as adapterRewritesOutput expects.
    for (int i = 0; i < 2; ++i)
        rest = rest.mid(rest.indexOf(',') + 1);
    return rest.left(rest.indexOf(','));
}

// Unfinished files start with a dot, as temporaryName shows, so QDir::Hidden is needed or they
// would never be listed.
QStringList PartialFiles(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.partial-*")}, QDir::Files | QDir::Hidden);
}

// A file that cannot be opened reads as empty, so callers cannot tell a missing file from an empty
// one; IsAlive and ChildrenOf rely on that for processes that ended.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Fails on an open error or on a short write; the file is closed before the permissions change,
// and only the owner gets the execute bit.
bool WriteFile(const QString& path, const QByteArray& bytes, bool executable = false)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    return !executable || file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

// A process that exists and has not merely been left as a zombie.
bool IsAlive(qint64 pid)
{
    // An empty read means the /proc entry is gone, so the process no longer exists at all.
    const QByteArray stat = ReadAll(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.isEmpty())
        return false;
    // The command name in parentheses may hold blanks or ')', so fields are taken after the last
    // ')', skipping ") ". For "1234 (ffmpeg) S 1200 ..." field 0 is the state "S" and field 1 the
    // parent 1200; "Z" marks a zombie.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    return fields.value(0) != "Z";
}

QList<qint64> ChildrenOf(qint64 parent)
{
    QList<qint64> children;
    // Every process has a numeric folder under /proc; other entries are skipped by the numeric
    // check below.
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric)
            continue;
        // A process that ended after the listing gives an empty read, which leaves a single field
        // and fails the size check, so it is not counted.
        const QByteArray stat = ReadAll(QStringLiteral("/proc/%1/stat").arg(pid));
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields.at(1).toLongLong() == parent)
            children << pid;
    }
    return children;
}

QString CommandName(qint64 pid)
{
    // The kernel's comm file ends in a newline, hence the trim; comparisons against "ffmpeg" and
    // "wmaspi.dll" depend on this short name.
    return QString::fromUtf8(ReadAll(QStringLiteral("/proc/%1/comm").arg(pid))).trimmed();
}

// exitCode stays -1 when the adapter crashed or had to be killed after the timeout.
struct AdapterRun {
    int exitCode = -1;
    QByteArray output;
};

// Runs the adapter to its end; `meanwhile` runs once ffmpeg has begun to
// write, while the (slowed down) conversion is still going on.
AdapterRun RunAdapter(const QStringList& arguments, const std::function<void()>& meanwhile = {})
{
    QProcess adapter;
    // ffmpeg reports on stderr, so both channels are merged into one output for the checks on
    // "time=" and the failure reason.
    adapter.setProcessChannelMode(QProcess::MergedChannels);
    adapter.start(QStringLiteral(FW_ADAPTER_PATH), arguments);
    AdapterRun run;
    if (meanwhile) {
        QElapsedTimer clock;
        clock.start();
        // Stops reading at the first progress record, after 20 s, or when no data comes for 20 s;
        // `meanwhile` runs in every case, and the caller's checks then show whether the run was
        // really under way.
        while (!run.output.contains("time=") && clock.elapsed() < 20000 && adapter.waitForReadyRead(20000))
            run.output += adapter.readAll();
        meanwhile();
    }
    // A run that does not end within 60 s is killed and returned with exitCode still -1 and only
    // the output read so far.
    if (!adapter.waitForFinished(60000)) {
        adapter.kill();
        adapter.waitForFinished();
        return run;
    }
    // Collects everything written after `meanwhile`, including the final failure or success lines.
    run.output += adapter.readAll();
    // A crash counts as -1 so it never equals a real exit code such as 0 or 1.
    run.exitCode = adapter.exitStatus() == QProcess::NormalExit ? adapter.exitCode() : -1;
    return run;
}

QString LinkTarget(const QString& path)
{
    // Empty for anything that is not a link, which lets tests compare a folder or pipe against an
    // empty target as well.
    return QFileInfo(path).symLinkTarget();
}

// Collects everything one EncoderProcess run delivers.
struct Collector {
    // Chunks are kept apart so each one can be checked against EncoderProcess::MaxChunk.
    QList<QByteArray> chunks;
    QByteArray output() const
    {
        QByteArray all;
        for (const QByteArray& chunk : chunks)
            all += chunk;
        return all;
    }
};

} // namespace

// Lets EncoderCommand be a QTest data column and be fetched with QFETCH in commandText.
Q_DECLARE_METATYPE(EncoderCommand)

class TestEncoder final : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before all tests; if it fails, QtTest runs none of the others.
    void initTestCase();

    // These run the command helpers and PlanRun without starting any process.
    void commandText_data();
    void commandText();
    void splitCommandLine_data();
    void splitCommandLine();
    void joinCommandLine_data();
    void joinCommandLine();
    void runPlan_data();
    void runPlan();

    // These run the adapter against a shell script named ffmpeg, so ffmpeg's behaviour is fully
    // scripted.
    void adapterRewritesOutput_data();
    void adapterRewritesOutput();
    void adapterHandsArgumentsToFfmpeg();
    void temporaryName_data();
    void temporaryName();
    void adapterPassesExitCode_data();
    void adapterPassesExitCode();
    void adapterWithoutFfmpeg();

    // These run real ffmpeg, through EncoderProcess or a plain QProcess.
    void probeClip_data();
    void probeClip();
    void conversionReplacesOutput();
    void failedConversion_data();
    void failedConversion();
    void outputSameAsInputLeavesInput_data();
    void outputSameAsInputLeavesInput();
    void stopRemovesUnfinishedFile();
    void killedEncoderLeavesNoUnfinishedFile();
    void killedAdapterTakesFfmpegAlong();
    void adapterEndsWithoutSuccess_data();
    void adapterEndsWithoutSuccess();
    void progressArrivesWhileRunning();
    void adapterKilledByAnotherLeavesNoUnfinishedFile();
    void outputNameIsNeverWrittenThrough_data();
    void outputNameIsNeverWrittenThrough();
    void noSuccessWithoutItsFile_data();
    void noSuccessWithoutItsFile();
    void folderSwappedForALink_data();
    void folderSwappedForALink();
    void inputThatIsNoFileIsRefused_data();
    void inputThatIsNoFileIsRefused();
    void sampleScoredAfterItsLeadIn_data();
    void sampleScoredAfterItsLeadIn();

    // Starting programs that cannot run, without the adapter.
    void cannotStart_data();
    void cannotStart();

private:
    // A copy of the adapter in a folder of its own, beside a fake "ffmpeg"
    // script with the given body.
    QString adapterWithFakeFfmpeg(const QByteArray& scriptBody);
    // Each call makes a fresh temporary folder; its path stays valid until the test object is
    // destroyed.
    QString newFolder();

    // The folders are held here rather than in each test so files made in one step stay available
    // until the end of the whole run.
    std::vector<std::unique_ptr<QTemporaryDir>> m_folders;
    // Shared by many tests and only read; tests that change or link an input copy it into their
    // own folder first.
    QString m_avi;
    QString m_mp4;
};

void TestEncoder::initTestCase()
{
    // Everything below needs the built adapter; without it the run stops here.
    QVERIFY(QFileInfo(Adapter).isExecutable());
    const QString folder = newFolder();
    m_avi = folder + QStringLiteral("/clip.avi");
    m_mp4 = folder + QStringLiteral("/clip.mp4");
    // Both clips last one second, which the slowed runs stretch to about five.
    QVERIFY(TestMedia::MakeClip(m_avi, 1, TestMedia::Kind::Mpeg4Avi));
    QVERIFY(TestMedia::MakeClip(m_mp4, 1, TestMedia::Kind::H264Mp4Bt709));
}

QString TestEncoder::newFolder()
{
    // The folder is created on construction and removed with its contents when its pointer is
    // destroyed.
    m_folders.push_back(std::make_unique<QTemporaryDir>());
    return m_folders.back()->path();
}

QString TestEncoder::adapterWithFakeFfmpeg(const QByteArray& scriptBody)
{
    // A fresh folder for each copy, since QFile::copy does not overwrite an existing file.
    const QString folder = newFolder();
    // The copy keeps the name "wmaspi.dll", the same command name
    // adapterKilledByAnotherLeavesNoUnfinishedFile looks for among processes.
    const QString adapter = folder + QStringLiteral("/wmaspi.dll");
    // The script gets a shell line and the execute bit; the tests rely on the copy running this
    // script as its ffmpeg.
    if (!QFile::copy(Adapter, adapter) ||
        !WriteFile(folder + QStringLiteral("/ffmpeg"), "#!/bin/sh\n" + scriptBody, true))
        return QString();
    // An empty path on any failure; every caller checks for it before starting.
    return adapter;
}

void TestEncoder::commandText_data()
{
    // The text is what the program shows, the arguments what it actually passes on.
    QTest::addColumn<EncoderCommand>("command");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("arguments");

    // The text puts the path between double quotes, while the argument list keeps it as one
    // element.
    QTest::addRow("probe") << ProbeCommand(QStringLiteral("/v/a.avi")) << QStringLiteral(" -i \"/v/a.avi\"")
                           << QStringList{"-i", "/v/a.avi"};
    // Blanks, quotes, a leading dash, shell characters, a newline and a non-ASCII letter in one
    // path; the argument must stay a single element exactly as given.
    const QString odd = QStringLiteral("/v/-x \"q\" $HOME; `id`\nü.avi");
    QTest::addRow("probe, path kept whole")
        << ProbeCommand(odd) << QStringLiteral(" -i \"") + odd + u'"' << QStringList{"-i", odd};
    // The text order is " -y -i", the quoted input, the options as given, then the quoted output;
    // the options are split into separate arguments.
    QTest::addRow("convert") << ConvertCommand(QStringLiteral("/v/a.avi"),
                                               QStringLiteral(" -c:v mpeg4 -b:v 800k -ss 00:00:01.5 -t 3"),
                                               QStringLiteral("/out/a.mp4"))
                             << QStringLiteral(
                                    " -y -i \"/v/a.avi\" -c:v mpeg4 -b:v 800k -ss 00:00:01.5 -t 3 \"/out/a.mp4\"")
                             << QStringList{"-y",   "-i",  "/v/a.avi",   "-c:v", "mpeg4", "-b:v",
                                            "800k", "-ss", "00:00:01.5", "-t",   "3",     "/out/a.mp4"};
    // Empty options add nothing between input and output, neither text nor an empty argument.
    QTest::addRow("convert without options")
        << ConvertCommand(QStringLiteral("/v/a b.avi"), QString(), QStringLiteral("/o/a b.avi"))
        << QStringLiteral(" -y -i \"/v/a b.avi\" \"/o/a b.avi\"")
        << QStringList{"-y", "-i", "/v/a b.avi", "/o/a b.avi"};
    // Paths are never run through a shell, so "$x;y" stays part of the file name.
    QTest::addRow("convert, paths with shell characters")
        << ConvertCommand(odd, QStringLiteral(" -an"), QStringLiteral("/o/$x;y.avi"))
        << QStringLiteral(" -y -i \"") + odd + QStringLiteral("\" -an \"/o/$x;y.avi\"")
        << QStringList{"-y", "-i", odd, "-an", "/o/$x;y.avi"};
}

void TestEncoder::commandText()
{
    QFETCH(EncoderCommand, command);
    QFETCH(QString, text);
    QFETCH(QStringList, arguments);
    QCOMPARE(command.text, text);
    QCOMPARE(command.arguments, arguments);
}

void TestEncoder::splitCommandLine_data()
{
    // Options come as one string as stored in a profile and are split into arguments here.
    QTest::addColumn<QString>("options");
    QTest::addColumn<QStringList>("arguments");

    // Empty or all-blank text gives no arguments rather than one empty argument.
    QTest::addRow("empty") << QString() << QStringList();
    QTest::addRow("blanks only") << QStringLiteral(" \t  ") << QStringList();
    QTest::addRow("blanks and tabs") << QStringLiteral(" -c:v\tmpeg4  -r 25 ")
                                     << QStringList{"-c:v", "mpeg4", "-r", "25"};
    QTest::addRow("quoted group") << QStringLiteral(" -vf \"scale=320:240, fps=25\" -an")
                                  << QStringList{"-vf", "scale=320:240, fps=25", "-an"};
    // Inside a quoted group, two quotes stand for one: the text "title=say ""hi""" in quotes
    // yields title=say "hi".
    QTest::addRow("doubled quote inside a group")
        << QStringLiteral(" -metadata \"title=say \"\"hi\"\"\"") << QStringList{"-metadata", "title=say \"hi\""};
    // Quotes may start and end inside a word and only group blanks: title="a b"c yields the single
    // argument "title=a bc".
    QTest::addRow("quotes inside a word") << QStringLiteral(" title=\"a b\"c") << QStringList{"title=a bc"};
    // Quotes with nothing between them are kept as an empty argument, unlike blanks alone.
    QTest::addRow("empty quotes are an argument")
        << QStringLiteral(" -metadata \"\" -an") << QStringList{"-metadata", "", "-an"};
    // A quote never closed groups everything up to the end of the text.
    QTest::addRow("unterminated quote runs to the end") << QStringLiteral(" -vf \"a b") << QStringList{"-vf", "a b"};
    // No character but the double quote and blanks has a meaning; the backslash is kept as it is.
    QTest::addRow("shell characters are plain")
        << QStringLiteral(" $HOME;rm `id` a|b >c \\d") << QStringList{"$HOME;rm", "`id`", "a|b", ">c", "\\d"};
}

void TestEncoder::splitCommandLine()
{
    QFETCH(QString, options);
    QFETCH(QStringList, arguments);
    QCOMPARE(SplitCommandLine(options), arguments);
}

// Joined arguments come apart again as they were, whatever they hold.
void TestEncoder::joinCommandLine_data()
{
    // Each row is checked both ways: the join must give the text, and splitting the text must give
    // the arguments back.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("text");

    QTest::addRow("plain words") << QStringList{"-c:v", "mpeg4"} << " -c:v mpeg4";
    QTest::addRow("blanks and tabs") << QStringList{"-metadata", "title=a b\tc"} << " -metadata \"title=a b\tc\"";
    // A quote inside an argument is doubled and the argument put in quotes: say "hi" becomes "say
    // ""hi""", and a lone quote becomes four quotes.
    QTest::addRow("quotes") << QStringList{"say \"hi\"", "\""} << " \"say \"\"hi\"\"\" \"\"\"\"";
    // An empty argument becomes a pair of quotes so that splitting does not lose it.
    QTest::addRow("empty argument") << QStringList{"-x", ""} << " -x \"\"";
    // Shell characters need no quotes because the split gives them no meaning.
    QTest::addRow("shell characters are plain") << QStringList{"$HOME;`id`"} << " $HOME;`id`";
    // No arguments give an empty string, without the leading blank every argument gets.
    QTest::addRow("nothing") << QStringList() << "";
}

void TestEncoder::joinCommandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, text);
    // Each joined argument is preceded by a blank, as in the option strings profiles hold.
    QCOMPARE(JoinCommandLine(arguments), text);
    QCOMPARE(SplitCommandLine(text), arguments);
}

// What the adapter hands ffmpeg for the program's command lines.
void TestEncoder::runPlan_data()
{
    // Each row gives what the program passes to the adapter and what PlanRun makes of it.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("sameFile");
    // Each "LIMITS" in the expected list is replaced by the four restriction arguments before
    // comparing.
    QTest::addColumn<QStringList>("ffmpeg"); // LIMITS: the input restrictions
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("temporary");

    // A relative input is made absolute against the working folder "/w" and given the file:
    // prefix, so "http:x.avi" is read as a file; a probe has no -y and no output.
    QTest::addRow("probe of a relative name") << QStringList{"-i", "http:x.avi"} << false
                                              << QStringList{"-nostdin", "LIMITS", "-i", "file:/w/http:x.avi"} << ""
                                              << "";
    // The output keeps its name in plan.output, but ffmpeg gets the hidden unfinished name beside
    // it; the 7 is the number passed to PlanRun.
    QTest::addRow("conversion") << QStringList{"-y", "-i", "/v/a.avi", "-c:v", "mpeg4", "out.avi"} << false
                                << QStringList{"-nostdin",      "-y",   "LIMITS", "-i",
                                               "file:/v/a.avi", "-c:v", "mpeg4",  "file:/w/.out.partial-7.avi"}
                                << "out.avi"
                                << ".out.partial-7.avi";
    // A missing -y is added and the -n is dropped, since ffmpeg always writes a new unfinished
    // file.
    QTest::addRow("conversion without -y, a -n among the options")
        << QStringList{"-i", "/v/a.avi", "-n", "/o/b.mkv"} << false
        << QStringList{"-nostdin", "-y", "LIMITS", "-i", "file:/v/a.avi", "file:/o/.b.partial-7.mkv"} << "/o/b.mkv"
        << "/o/.b.partial-7.mkv";
    // "-y" after "-i" is an input name, made absolute like any other; a real -y is still added at
    // the front.
    QTest::addRow("an input named -y stays")
        << QStringList{"-i", "-y", "o.avi"} << false
        << QStringList{"-nostdin", "-y", "LIMITS", "-i", "file:/w/-y", "file:/w/.o.partial-7.avi"} << "o.avi"
        << ".o.partial-7.avi";
    // The last argument starts with '-', so there is no output: no -y, no unfinished name, and the
    // rest passes as given.
    QTest::addRow("last argument an option: no output")
        << QStringList{"-i", "/v/a.avi", "-f", "null", "-"} << false
        << QStringList{"-nostdin", "LIMITS", "-i", "file:/v/a.avi", "-f", "null", "-"} << ""
        << "";
    // When the output is the input file, the plan gives ffmpeg nothing to run, and only the output
    // name and the flag are set.
    QTest::addRow("output is the input") << QStringList{"-y", "-i", "/v/a.avi", "/v/link.avi"} << true << QStringList()
                                         << "/v/link.avi"
                                         << "";
    // Several stretches of the input in one run: each is read as the first.
    QTest::addRow("the input read again")
        << QStringList{"-y", "-ss", "1", "-i", "/v/a.avi", "-ss", "9", "-i", "/v/a.avi", "-i", "/v/b.avi", "o.mkv"}
        << false
        << QStringList{"-nostdin",
                       "-y",
                       "-ss",
                       "1",
                       "LIMITS",
                       "-i",
                       "file:/v/a.avi",
                       "-ss",
                       "9",
                       "LIMITS",
                       "-i",
                       "file:/v/a.avi",
                       "-i",
                       "/v/b.avi",
                       "file:/w/.o.partial-7.mkv"}
        << "o.mkv"
        << ".o.partial-7.mkv";
    // Without "-i" only -nostdin is added in front.
    QTest::addRow("no input at all") << QStringList{"-version"} << false << QStringList{"-nostdin", "-version"} << ""
                                     << "";
}

void TestEncoder::runPlan()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, sameFile);
    QFETCH(QStringList, ffmpeg);
    QFETCH(QString, output);
    QFETCH(QString, temporary);

    // PlanRun works on std::string, so the arguments are converted first.
    std::vector<std::string> given;
    for (const QString& argument : arguments)
        given.push_back(argument.toStdString());
    // The file comparison is replaced by fixed answers, so sameFile alone decides outputIsInput
    // without touching the disk.
    const auto same = [](const std::string&, const std::string&) { return true; };
    const auto different = [](const std::string&, const std::string&) { return false; };
    // Unary plus turns each captureless lambda into a plain function pointer, giving both branches
    // one type; "/w" is the folder relative names are taken against, as the expected rows show.
    const wmaspi::RunPlan plan = wmaspi::PlanRun(given, 7, {sameFile ? +same : +different, "/w"});
    QStringList planned;
    for (const std::string& argument : plan.ffmpegArguments)
        planned << QString::fromStdString(argument);
    // The same list the adapter uses, taken from AllowedReaderList so the test follows it.
    const QStringList limits{QStringLiteral("-protocol_whitelist"), QStringLiteral("file"),
                             QStringLiteral("-format_whitelist"), QString::fromStdString(wmaspi::AllowedReaderList())};
    // Example: {"-nostdin", "LIMITS", "-i", ...} becomes {"-nostdin", "-protocol_whitelist",
    // "file", "-format_whitelist", <list>, "-i", ...}; the search restarts from the front because
    // each marker is removed.
    for (qsizetype at = ffmpeg.indexOf(QStringLiteral("LIMITS")); at >= 0;
         at = ffmpeg.indexOf(QStringLiteral("LIMITS"))) {
        ffmpeg.removeAt(at);
        for (qsizetype i = 0; i < limits.size(); ++i)
            ffmpeg.insert(at + i, limits.at(i));
    }
    QCOMPARE(planned, ffmpeg);
    QCOMPARE(QString::fromStdString(plan.output), output);
    QCOMPARE(QString::fromStdString(plan.temporary), temporary);
    // outputIsInput follows only the comparison function given above.
    QCOMPARE(plan.outputIsInput, sameFile);
    // ffmpeg's names are shown as the program gave them.
    if (!temporary.isEmpty())
        QCOMPARE(QString::fromStdString(plan.shownNames.back().second), output);
}

void TestEncoder::adapterRewritesOutput_data()
{
    // Each row is what ffmpeg prints on stderr and what the adapter passes on in its place.
    QTest::addColumn<QByteArray>("printed");
    QTest::addColumn<QByteArray>("expected");

    // Only the time is changed: "00:00:02.03" becomes "2.03", seconds with the fraction kept.
    QTest::addRow("progress record") << QByteArray("frame=   50 fps=0.0 q=2.0 Lsize=     111kB "
                                                   "time=00:00:02.03 bitrate= 448.0kbits/s speed=44.5x    \r")
                                     << QByteArray("frame=   50 fps=0.0 q=2.0 Lsize=     111kB time=2.03 "
                                                   "bitrate= 448.0kbits/s speed=44.5x    \r");
    // Hours and minutes fold into seconds: 1*3600 + 2*60 + 3.50 = 3723.50.
    QTest::addRow("hours and minutes") << QByteArray("size=1kB time=01:02:03.50 bitrate=1\n")
                                       << QByteArray("size=1kB time=3723.50 bitrate=1\n");
    QTest::addRow("negative") << QByteArray("size=0kB time=-00:00:00.02 bitrate=N/A\r")
                              << QByteArray("size=0kB time=-0.02 bitrate=N/A\r");
    // A blank follows the rewritten time when the record ends right after it, here before the
    // newline.
    QTest::addRow("blank added at the end") << QByteArray("time=00:00:04.00\n") << QByteArray("time=4.00 \n");
    // A time that is not a clock reading passes unchanged.
    QTest::addRow("unknown time kept") << QByteArray("size=0kB time=N/A bitrate=N/A\r")
                                       << QByteArray("size=0kB time=N/A bitrate=N/A\r");
    // "\r", "\r\n" and "\n" each end a record, and every record is rewritten on its own.
    QTest::addRow("records split on both line ends") << QByteArray("a time=00:00:01.00 b\rc time=00:00:02.00 d\r\ne\n")
                                                     << QByteArray("a time=1.00 b\rc time=2.00 d\r\ne\n");
    // Commas inside the parentheses become blanks and a comma is added after the size, so the size
    // is always the third comma-separated field after "Video".
    QTest::addRow("H.264 video line")
        << QByteArray("  Stream #0:0[0x1](und): Video: h264 (High) (avc1 / 0x31637661), yuv420p(tv, bt709, "
                      "progressive), 320x240 [SAR 1:1 DAR 4:3], 138 kb/s, 25 fps, 25 tbr, 12800 tbn (default)\n")
        << QByteArray("  Stream #0:0[0x1](und): Video: h264 (High) (avc1 / 0x31637661), yuv420p(tv bt709 "
                      "progressive), 320x240, [SAR 1:1 DAR 4:3], 138 kb/s, 25 fps, 25 tbr, 12800 tbn (default)\n");
    // Without parentheses to clean, only the comma after the size is added.
    QTest::addRow("MPEG-4 video line")
        << QByteArray("  Stream #0:0: Video: mpeg4 (Simple Profile) (FMP4 / 0x34504D46), yuv420p, 320x240 [SAR 1:1 "
                      "DAR 4:3], 334 kb/s, 25 fps, 25 tbr, 25 tbn\n")
        << QByteArray("  Stream #0:0: Video: mpeg4 (Simple Profile) (FMP4 / 0x34504D46), yuv420p, 320x240, [SAR 1:1 "
                      "DAR 4:3], 334 kb/s, 25 fps, 25 tbr, 25 tbn\n");
    // When a comma already follows the size, nothing changes.
    QTest::addRow("video line without aspect")
        << QByteArray("  Stream #0:0: Video: rawvideo (I420 / 0x30323449), yuv420p(progressive), 640x480, 25 fps\n")
        << QByteArray("  Stream #0:0: Video: rawvideo (I420 / 0x30323449), yuv420p(progressive), 640x480, 25 fps\n");
    // A line without a size still loses the commas inside its parentheses.
    QTest::addRow("video line without size") << QByteArray("  Stream #0:1: Video: h264, none(tv, bt709), 90k tbn\n")
                                             << QByteArray("  Stream #0:1: Video: h264, none(tv bt709), 90k tbn\n");
    // Lines that are not progress or video lines, including bytes that are not text, pass byte for
    // byte.
    QTest::addRow("other lines untouched")
        << QByteArray("    creation_time   : 2020-01-01T00:00:00.000000Z\r\n  Stream #0:0 -> #0:0 (h264 (native) -> "
                      "mpeg4 (native))\n\xff\xfe raw bytes, (a, b)\n")
        << QByteArray("    creation_time   : 2020-01-01T00:00:00.000000Z\r\n  Stream #0:0 -> #0:0 (h264 (native) -> "
                      "mpeg4 (native))\n\xff\xfe raw bytes, (a, b)\n");
    // The last record is rewritten even without a line end, and gets its trailing blank.
    QTest::addRow("unterminated last record") << QByteArray("done time=00:00:03.00") << QByteArray("done time=3.00 ");
}

void TestEncoder::adapterRewritesOutput()
{
    QFETCH(QByteArray, printed);
    QFETCH(QByteArray, expected);
    // The fake prints its input, the one file it may read.
    const QString adapter = adapterWithFakeFfmpeg("while [ \"$1\" != -i ]; do shift; done\ncat \"${2#file:}\" >&2\n");
    QVERIFY(!adapter.isEmpty());
    // Placed in the adapter's own folder under a plain name.
    const QString input = QFileInfo(adapter).path() + QStringLiteral("/printed");
    QVERIFY(WriteFile(input, printed));

    QProcess process;
    process.start(adapter, {QStringLiteral("-i"), input});
    QVERIFY(process.waitForFinished(10000));
    // After the adapter's own first line.
    const QByteArray output = process.readAllStandardOutput();
    // The adapter writes ffmpeg's rewritten stderr to its own stdout, after a first line of its
    // own.
    QVERIFY2(output.startsWith("wmaspi: confined"), output.constData());
    QCOMPARE(output.mid(output.indexOf('\n') + 1), expected);
    // Nothing reaches stderr; everything is passed on through stdout.
    QCOMPARE(process.readAllStandardError(), QByteArray());
    QCOMPARE(process.exitCode(), 0);
}

void TestEncoder::adapterHandsArgumentsToFfmpeg()
{
    // The fake marks the names it was given, which the adapter would
    // otherwise show as the names the program knows.
    const QString adapter =
        adapterWithFakeFfmpeg("for a in \"$@\"; do printf '%s\\n' \"$a\"; done | sed 's/^file:/URL /'\n");
    QVERIFY(!adapter.isEmpty());
    // An output name with shell characters and quotes, to show that it reaches ffmpeg as one
    // argument.
    const QString out = newFolder() + QStringLiteral("/$x; \"y\".mkv");
    // The relative input "in put.avi" is expected to be made absolute against this folder.
    const QString here = QDir::currentPath() + u'/';
    const QStringList restrictions{QStringLiteral("-protocol_whitelist"), QStringLiteral("file"),
                                   QStringLiteral("-format_whitelist"),
                                   QString::fromStdString(wmaspi::AllowedReaderList())};

    QProcess process;
    // The options carry "-n", which must not reach ffmpeg.
    process.start(adapter,
                  ConvertCommand(QStringLiteral("in put.avi"), QStringLiteral(" -c:v libx264 -n"), out).arguments);
    QVERIFY(process.waitForFinished(10000));
    QStringList arguments = QString::fromUtf8(process.readAll()).split(u'\n', Qt::SkipEmptyParts);
    QVERIFY(arguments.takeFirst().startsWith(QStringLiteral("wmaspi: confined")));
    // The script exits with 0 but writes no file, so the adapter reports the run as failed.
    QVERIFY(arguments.takeLast().startsWith(QStringLiteral("wmaspi: ffmpeg ended well, but wrote nothing")));
    // Every name absolute and a file, the input read by the file protocol
    // and the allowed readers only; "-y" for the unfinished file the adapter
    // made, and no "-n" that would contradict it.
    QCOMPARE(arguments.mid(0, 10), (QStringList{"-nostdin", "-y"} + restrictions +
                                    QStringList{"-i", "URL " + here + "in put.avi", "-c:v", "libx264"}));
    // Two, four restrictions and four more make the first ten; the eleventh is the unfinished
    // output, so nothing else, and no "-n", was passed.
    QCOMPARE(arguments.size(), 11);
    // ffmpeg writes beside the output, under a hidden name with the same
    // extension, so it picks the same format.
    QVERIFY(arguments.last().startsWith(QStringLiteral("URL ")));
    // Drops the "URL " marker, leaving the absolute unfinished path.
    const QFileInfo temporary(arguments.last().mid(4));
    QCOMPARE(temporary.path(), QFileInfo(out).path());
    // The unfinished name is a dot, the output's base name, ".partial-" and a number, in the
    // output's folder.
    QVERIFY2(temporary.fileName().startsWith(QStringLiteral(".$x; \"y\".partial-")), qPrintable(arguments.last()));
    QCOMPARE(temporary.suffix(), QStringLiteral("mkv"));
    // The fake wrote nothing, so there is nothing to put in place.
    QVERIFY(!QFile::exists(out));
    // Exit 1 although the script ended with 0, because no file was made.
    QCOMPARE(process.exitCode(), 1);
    QCOMPARE(PartialFiles(QFileInfo(out).path()), QStringList());

    // A name starting with a dash is made absolute with the file: prefix, so ffmpeg cannot take it
    // for an option.
    process.start(adapter, ProbeCommand(QStringLiteral("-odd name.avi")).arguments);
    QVERIFY(process.waitForFinished(10000));
    arguments = QString::fromUtf8(process.readAll()).split(u'\n', Qt::SkipEmptyParts);
    QVERIFY(arguments.takeFirst().startsWith(QStringLiteral("wmaspi: confined")));
    // A probe gets no -y and no output, only the input with its restrictions.
    QCOMPARE(arguments, (QStringList{"-nostdin"} + restrictions + QStringList{"-i", "URL " + here + "-odd name.avi"}));
}

// The unfinished file keeps the output's extension, which is all ffmpeg
// has to pick the format by, even for a name that is nothing else.
void TestEncoder::temporaryName_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("temporary");
    QTest::newRow("name and extension") << "/out/clip.mp4"
                                        << "/out/.clip.partial-7.mp4";
    // The whole ".mp4" counts as the extension, so the base name is empty and the result has two
    // dots in a row.
    QTest::newRow("extension only") << "/out/.mp4"
                                    << "/out/..partial-7.mp4";
    // Without an extension the name just gets ".partial-7" at its end.
    QTest::newRow("no extension") << "/out/clip"
                                  << "/out/.clip.partial-7";
    // Only the last dot starts the extension, so "a.b" stays the base name.
    QTest::newRow("two dots") << "/out/a.b.mkv"
                              << "/out/.a.b.partial-7.mkv";
    // The result is cut to 255 characters, the usual limit for a file name: 1 leading dot + 240
    // letters + 10 for ".partial-7" + 4 for ".avi" = 255.
    QTest::newRow("long name cut") << "/o/" + QString(300, u'n') + ".avi"
                                   << "/o/." + QString(255 - 15, u'n') + ".partial-7.avi";
}

void TestEncoder::temporaryName()
{
    QFETCH(QString, output);
    QFETCH(QString, temporary);
    // 7 is the number that appears after "partial-".
    QCOMPARE(QString::fromStdString(wmaspi::TemporaryPathFor(output.toStdString(), 7)), temporary);
}

void TestEncoder::adapterPassesExitCode_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<int>("exitCode");

    QTest::addRow("success") << QByteArray("exit 0\n") << 0;
    QTest::addRow("failure") << QByteArray("exit 3\n") << 3;
    // A shell killed by signal 9 is reported by the adapter as the normal exit code 128 + 9 = 137.
    QTest::addRow("killed by a signal") << QByteArray("kill -9 $$\n") << 128 + 9;
}

void TestEncoder::adapterPassesExitCode()
{
    QFETCH(QByteArray, script);
    QFETCH(int, exitCode);
    const QString adapter = adapterWithFakeFfmpeg(script);
    QVERIFY(!adapter.isEmpty());
    QProcess process;
    process.start(adapter, ProbeCommand(QStringLiteral("x.avi")).arguments);
    QVERIFY(process.waitForFinished(10000));
    // The adapter itself exits normally in every row, whatever ended its ffmpeg.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), exitCode);
}

void TestEncoder::adapterWithoutFfmpeg()
{
    // The copy sits in a fresh folder with no script beside it, and an empty PATH leaves nowhere
    // else to find ffmpeg.
    const QString adapter = newFolder() + QStringLiteral("/wmaspi.dll");
    QVERIFY(QFile::copy(Adapter, adapter));
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PATH"), QString());
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(adapter, ProbeCommand(m_avi).arguments);
    QVERIFY(process.waitForFinished(10000));
    const QByteArray output = process.readAll();
    // The failure is a single line, with no notice before it.
    QVERIFY2(output.startsWith("wmaspi: cannot run ffmpeg: "), output.constData());
    QCOMPARE(output.count('\n'), 1);
    QVERIFY(output.endsWith('\n'));
    // 127 is the shell's usual code for a command that cannot be run.
    QCOMPARE(process.exitCode(), 127);
}

void TestEncoder::probeClip_data()
{
    // A non-empty name means the clip is first copied under that name.
    QTest::addColumn<QString>("clipName"); // empty: the clip as made
    QTest::addColumn<bool>("mp4");
    QTest::addColumn<QByteArray>("duration");
    // Only the start of the duration is checked.
    QTest::addRow("MPEG-4 AVI") << QString() << false << QByteArray("Duration: 00:00:0");
    QTest::addRow("H.264 MP4 tagged bt709") << QString() << true << QByteArray("Duration: 00:00:0");
    // Blanks, quotes, shell characters and non-ASCII letters must reach ffmpeg as one name and be
    // shown back as the program gave it.
    QTest::addRow("odd path") << QStringLiteral("a b \"q\" $HOME; `id` Äöü çé.avi") << false
                              << QByteArray("Duration: 00:00:01");
}

void TestEncoder::probeClip()
{
    QFETCH(QString, clipName);
    QFETCH(bool, mp4);
    QFETCH(QByteArray, duration);
    QString clip = mp4 ? m_mp4 : m_avi;
    if (!clipName.isEmpty()) {
        // The copy goes to a fresh folder so the shared clip keeps its own name.
        const QString copy = newFolder() + u'/' + clipName;
        QVERIFY(QFile::copy(clip, copy));
        clip = copy;
    }
    EncoderProcess encoder;
    Collector collector;
    // Each chunk is stored as it arrives, so sizes can be checked per chunk afterwards.
    connect(&encoder, &EncoderProcess::chunkRead, this, [&collector](const QByteArray& c) { collector.chunks << c; });
    QSignalSpy finished(&encoder, &EncoderProcess::finished);
    // start only reports whether the process was launched; the result comes through the finished
    // signal.
    QVERIFY(encoder.start(Adapter, ProbeCommand(clip)));
    QVERIFY(finished.wait(10000));
    // No single chunk may exceed EncoderProcess::MaxChunk, however much ffmpeg printed at once.
    for (const QByteArray& chunk : std::as_const(collector.chunks))
        QVERIFY(chunk.size() <= EncoderProcess::MaxChunk);
    const QByteArray output = collector.output();
    // ffmpeg names its input in "from '...':"; the adapter shows the path the program gave, not
    // the absolute file: form it passed on.
    QVERIFY2(output.contains("from '" + clip.toUtf8() + "':"), output.constData());
    QVERIFY2(output.contains(duration), output.constData());
    // The program's own reading of the size, relying on the adapter's comma rewrite.
    QCOMPARE(VideoSizeField(output), QByteArray(" 320x240"));
}

void TestEncoder::conversionReplacesOutput()
{
    const QString folder = newFolder();
    const QString out = folder + QStringLiteral("/out put.avi");
    // An existing output that a successful run must replace.
    QVERIFY(WriteFile(out, "an older output"));

    EncoderProcess encoder;
    Collector collector;
    connect(&encoder, &EncoderProcess::chunkRead, this, [&collector](const QByteArray& c) { collector.chunks << c; });
    QSignalSpy finished(&encoder, &EncoderProcess::finished);
    QVERIFY(encoder.start(Adapter, ConvertCommand(m_mp4, QStringLiteral(" -c:v mpeg4 -an"), out)));
    // The encoder counts as running from a successful start until finished is emitted.
    QVERIFY(encoder.isRunning());
    QVERIFY(finished.wait(30000));
    QVERIFY(!encoder.isRunning());

    QCOMPARE(finished.count(), 1);
    // The first argument is the exit code; the second is false here and true wherever the run had
    // to be killed.
    QCOMPARE(finished.at(0).at(0).toInt(), 0);
    QCOMPARE(finished.at(0).at(1).toBool(), false);
    const QByteArray output = collector.output();
    // Progress reaches the program as plain seconds, never in the clock form ffmpeg printed.
    QVERIFY2(QRegularExpression(QStringLiteral("time=\\d+\\.\\d+ ")).match(QString::fromUtf8(output)).hasMatch(),
             output.constData());
    QVERIFY(!output.contains("time=00:"));
    for (const QByteArray& chunk : std::as_const(collector.chunks))
        QVERIFY(chunk.size() <= EncoderProcess::MaxChunk);
    // The file at the output name is now the converted video, not the older text.
    QCOMPARE(TestMedia::ProbeCodec(out, QStringLiteral("video")), QStringLiteral("mpeg4"));
    QVERIFY(TestMedia::ProbeDuration(out) > 0.5);
    // The unfinished file was renamed into place, so none remains.
    QCOMPARE(PartialFiles(folder), QStringList());
}

void TestEncoder::failedConversion_data()
{
    QTest::addColumn<bool>("badInput");
    QTest::addColumn<QByteArray>("existingOutput");

    // Each row has exactly one fault: a text file as input with a valid encoder, or a real clip
    // with an encoder ffmpeg does not know.
    QTest::addRow("input is no video") << true << QByteArray();
    QTest::addRow("input is no video, earlier output kept") << true << QByteArray("an older output");
    QTest::addRow("unknown encoder, earlier output kept") << false << QByteArray("an older output");
}

void TestEncoder::failedConversion()
{
    QFETCH(bool, badInput);
    QFETCH(QByteArray, existingOutput);
    const QString folder = newFolder();
    const QString out = folder + QStringLiteral("/out.avi");
    // Rows with an empty existingOutput start with no file at the output name at all.
    if (!existingOutput.isEmpty())
        QVERIFY(WriteFile(out, existingOutput));
    QString input = m_avi;
    if (badInput) {
        input = folder + QStringLiteral("/notes.avi");
        QVERIFY(WriteFile(input, "this is not a video\n"));
    }
    const QString options = badInput ? QStringLiteral(" -c:v mpeg4") : QStringLiteral(" -c:v no_such_encoder");

    EncoderProcess encoder;
    QSignalSpy finished(&encoder, &EncoderProcess::finished);
    QVERIFY(encoder.start(Adapter, ConvertCommand(input, options, out)));
    QVERIFY(finished.wait(30000));
    // Only a non-zero code is required; the exact code is ffmpeg's.
    QVERIFY(finished.at(0).at(0).toInt() != 0);
    // A failed run never creates the output, and an earlier one keeps its bytes.
    if (existingOutput.isEmpty())
        QVERIFY(!QFile::exists(out));
    else
        QCOMPARE(ReadAll(out), existingOutput);
    // Failures must not leave the unfinished file behind either.
    QCOMPARE(PartialFiles(folder), QStringList());
}

// ffmpeg compares input and output only as text; the adapter compares the
// files themselves, whatever path reaches them.
void TestEncoder::outputSameAsInputLeavesInput_data()
{
    QTest::addColumn<QString>("how");
    // Four ways to name one file: the same path, a path through a folder link, a hard link in
    // another folder, and a path through "..".
    QTest::newRow("same path") << "same";
    QTest::newRow("folder link") << "link";
    QTest::newRow("hard link") << "hardlink";
    QTest::newRow("parent folder") << "dotdot";
}

void TestEncoder::outputSameAsInputLeavesInput()
{
    QFETCH(QString, how);
    const QString folder = newFolder();
    const QString clip = folder + QStringLiteral("/clip.mp4");
    // A copy, so the shared clip is never at risk if the check fails.
    QVERIFY(QFile::copy(m_mp4, clip));
    const QByteArray before = ReadAll(clip);

    QString output = clip;
    QString outputFolder = folder;
    if (how == QLatin1String("link")) {
        outputFolder = newFolder() + QStringLiteral("/out");
        QVERIFY(QFile::link(folder, outputFolder));
        output = outputFolder + QStringLiteral("/clip.mp4");
    } else if (how == QLatin1String("hardlink")) {
        outputFolder = newFolder();
        output = outputFolder + QStringLiteral("/clip.mp4");
        // A hard link shares the file's data under a different path, which no text comparison of
        // the paths can detect.
        QVERIFY(::link(QFile::encodeName(clip).constData(), QFile::encodeName(output).constData()) == 0);
    } else if (how == QLatin1String("dotdot")) {
        // For folder "/tmp/x", this gives "/tmp/x/../x/clip.mp4".
        output = folder + QStringLiteral("/../") + QFileInfo(folder).fileName() + QStringLiteral("/clip.mp4");
    }

    EncoderProcess encoder;
    Collector collector;
    connect(&encoder, &EncoderProcess::chunkRead, this, [&collector](const QByteArray& c) { collector.chunks << c; });
    QSignalSpy finished(&encoder, &EncoderProcess::finished);
    QVERIFY(encoder.start(Adapter, ConvertCommand(clip, QStringLiteral(" -c:v libx264 -an"), output)));
    QVERIFY(finished.wait(30000));
    // The adapter refuses with exit 1 before ffmpeg can touch the input.
    QCOMPARE(finished.at(0).at(0).toInt(), 1);
    QVERIFY2(collector.output().contains("is the input file itself"), collector.output().constData());
    // The input is byte for byte as before the run.
    QCOMPARE(ReadAll(clip), before);
    QCOMPARE(PartialFiles(folder), QStringList());
    QCOMPARE(PartialFiles(outputFolder), QStringList());
}

void TestEncoder::stopRemovesUnfinishedFile()
{
    const QString folder = newFolder();
    const QString out = folder + QStringLiteral("/out.avi");
    EncoderProcess encoder;
    Collector collector;
    connect(&encoder, &EncoderProcess::chunkRead, this, [&collector](const QByteArray& c) { collector.chunks << c; });
    QSignalSpy finished(&encoder, &EncoderProcess::finished);
    QVERIFY(encoder.start(Adapter, ConvertCommand(m_avi, SlowOptions, out)));
    // Progress shows that ffmpeg is writing, which is when an unfinished file exists.
    QTRY_VERIFY_WITH_TIMEOUT(collector.output().contains("time="), 10000);
    // Exactly one unfinished file exists while ffmpeg runs, and the output name is still free.
    QCOMPARE(PartialFiles(folder).size(), 1);
    QVERIFY(!QFile::exists(out));

    encoder.stop();
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.count(), 1);
    // The encoder ended on the terminate request, before any kill.
    QCOMPARE(finished.at(0).at(1).toBool(), false);
    // Stopped runs still end with a non-zero code, never as a success.
    QVERIFY(finished.at(0).at(0).toInt() != 0);
    QCOMPARE(PartialFiles(folder), QStringList());
    QVERIFY(!QFile::exists(out));
    // A stop after the end does nothing and emits nothing more.
    encoder.stop();
    QCOMPARE(finished.count(), 1);
}

// An encoder that ignores the request to end is killed, and cannot remove
// its unfinished file itself; the program knows its name and removes it.
void TestEncoder::killedEncoderLeavesNoUnfinishedFile()
{
    const QString folder = newFolder();
    const QString encoderPath = folder + QStringLiteral("/stubborn");
    // The script ignores TERM, takes its last argument as the output, writes an unfinished file
    // named as the adapter names them with its own process id, prints "started" and replaces
    // itself with sleep; an ignored signal stays ignored across exec, so sleep does not end on
    // TERM either.
    QVERIFY(WriteFile(encoderPath,
                      "#!/bin/sh\n"
                      "trap '' TERM\n"
                      "for last; do :; done\n"
                      "dir=$(dirname \"$last\"); name=$(basename \"$last\" .avi)\n"
                      "echo unfinished > \"$dir/.$name.partial-$$.avi\"\n"
                      "echo started\n"
                      "exec sleep 30\n",
                      true));
    const QString out = folder + QStringLiteral("/out.avi");
    EncoderProcess encoder;
    Collector collector;
    connect(&encoder, &EncoderProcess::chunkRead, this, [&collector](const QByteArray& c) { collector.chunks << c; });
    QSignalSpy finished(&encoder, &EncoderProcess::finished);
    // EncoderProcess starts this script directly, without the adapter.
    QVERIFY(encoder.start(encoderPath, ConvertCommand(m_avi, QStringLiteral(" -c:v mpeg4"), out)));
    // "started" comes after the unfinished file was written, so the file exists by now.
    QTRY_VERIFY_WITH_TIMEOUT(collector.output().contains("started"), 5000);
    QCOMPARE(PartialFiles(folder).size(), 1);

    encoder.stop();
    QVERIFY(finished.wait(10000));
    // The script ignored the stop request, so the run ended by a kill.
    QCOMPARE(finished.at(0).at(1).toBool(), true);
    QCOMPARE(PartialFiles(folder), QStringList());
}

void TestEncoder::killedAdapterTakesFfmpegAlong()
{
    const QString folder = newFolder();
    QProcess adapter;
    adapter.setProcessChannelMode(QProcess::MergedChannels);
    adapter.start(Adapter, ConvertCommand(m_avi, SlowOptions, folder + QStringLiteral("/out.avi")).arguments);
    QVERIFY(adapter.waitForStarted(5000));
    QByteArray output;
    QElapsedTimer clock;
    clock.start();
    // Waits until ffmpeg reports progress, so ffmpeg is surely running as the adapter's child.
    while (!output.contains("time=") && clock.elapsed() < 10000 && adapter.waitForReadyRead(10000))
        output += adapter.readAll();
    QVERIFY2(output.contains("time="), output.constData());

    // The adapter must have exactly one child, and it must be ffmpeg.
    const QList<qint64> children = ChildrenOf(adapter.processId());
    QCOMPARE(children.size(), 1);
    const qint64 ffmpeg = children.first();
    QCOMPARE(CommandName(ffmpeg), QStringLiteral("ffmpeg"));

    // A kill cannot be caught, so the adapter gets no chance to end ffmpeg by its own code.
    adapter.kill();
    QVERIFY(adapter.waitForFinished(5000));
    // ffmpeg must be gone within 5 s although nothing in the adapter ran after the kill.
    QTRY_VERIFY_WITH_TIMEOUT(!IsAlive(ffmpeg), 5000);
}

// The adapter's own ends of a run with real ffmpeg that leave no result:
// the finished file cannot be put in place (its name was taken by a folder
// meanwhile), "-n" meets an output that exists, and an ffmpeg that does not
// answer the stop request (held still here) past the grace period, which
// the adapter must kill. Each time the earlier output stays as it was, no
// unfinished file is left and no ffmpeg runs on.
void TestEncoder::adapterEndsWithoutSuccess_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("says");

    QTest::addRow("name taken by a folder meanwhile") << "taken" << 1 << QByteArray("wmaspi: cannot replace '");
    QTest::addRow("-n and an existing output") << "keep" << 1 << QByteArray("already exists");
    // The adapter ends with 128 + SIGTERM, the code of the signal that stopped it.
    QTest::addRow("ffmpeg deaf to the stop request") << "deaf" << 128 + SIGTERM << QByteArray();
}

void TestEncoder::adapterEndsWithoutSuccess()
{
    QFETCH(QString, how);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, says);
    const QString folder = newFolder();
    const QString out = folder + QStringLiteral("/out.avi");
    QStringList arguments = ConvertCommand(m_avi, SlowOptions, out).arguments;
    // ConvertCommand's arguments start with "-y", which is swapped for "-n", with an output
    // already in place.
    if (how == QStringLiteral("keep")) {
        QVERIFY(WriteFile(out, "an earlier output"));
        arguments.replace(0, QStringLiteral("-n"));
    }

    QProcess adapter;
    adapter.setProcessChannelMode(QProcess::MergedChannels);
    adapter.start(Adapter, arguments);
    QVERIFY(adapter.waitForStarted(5000));
    QByteArray output;
    qint64 ffmpeg = -1;
    // With "-n" the adapter refuses before ffmpeg writes anything, so there is no progress or
    // ffmpeg child to wait for.
    if (how != QStringLiteral("keep")) {
        QElapsedTimer clock;
        clock.start();
        while (!output.contains("time=") && clock.elapsed() < 10000 && adapter.waitForReadyRead(10000))
            output += adapter.readAll();
        QVERIFY2(output.contains("time="), output.constData());
        QCOMPARE(PartialFiles(folder).size(), 1);
        const QList<qint64> children = ChildrenOf(adapter.processId());
        QCOMPARE(children.size(), 1);
        // Kept to check that this ffmpeg is gone at the end.
        ffmpeg = children.first();
    }
    // Started before the trigger, so the time to the adapter's end can be measured.
    QElapsedTimer ending;
    ending.start();
    if (how == QStringLiteral("taken")) {
        // A folder with something inside takes the output name while ffmpeg still writes, so the
        // finished file cannot be moved there.
        QVERIFY(QDir().mkpath(out + QStringLiteral("/inside")));
    } else if (how == QStringLiteral("deaf")) {
        // A stopped process cannot react to the adapter's stop request, so the adapter must kill
        // it after waiting.
        QCOMPARE(::kill(pid_t(ffmpeg), SIGSTOP), 0);
        // TERM to the adapter is the request to stop the run.
        QCOMPARE(::kill(pid_t(adapter.processId()), SIGTERM), 0);
    }
    QVERIFY(adapter.waitForFinished(30000));
    output += adapter.readAll();
    // A normal exit in every row: the adapter ends itself even when TERM started its end.
    QCOMPARE(adapter.exitStatus(), QProcess::NormalExit);
    QCOMPARE(adapter.exitCode(), exitCode);
    QVERIFY2(output.contains(says), output.constData());
    QCOMPARE(PartialFiles(folder), QStringList());
    if (how == QStringLiteral("taken"))
        QVERIFY(QFileInfo(out + QStringLiteral("/inside")).isDir());
    else if (how == QStringLiteral("keep"))
        QCOMPARE(ReadAll(out), QByteArray("an earlier output"));
    else
        QVERIFY(!QFile::exists(out));
    if (how == QStringLiteral("deaf")) {
        // Killed after the grace period, not before: it had its chance.
        QVERIFY2(ending.elapsed() >= 1500, qPrintable(QString::number(ending.elapsed())));
    }
    // The stopped ffmpeg must still be gone; a kill ends a stopped process too.
    if (ffmpeg > 0)
        QTRY_VERIFY_WITH_TIMEOUT(!IsAlive(ffmpeg), 5000);
}

// The adapter killed by someone else (a user, the system's out-of-memory
// killer) could not remove its unfinished file; the program does.
void TestEncoder::adapterKilledByAnotherLeavesNoUnfinishedFile()
{
    const QString folder = newFolder();
    const QString out = folder + QStringLiteral("/out.avi");
    EncoderProcess encoder;
    Collector collector;
    connect(&encoder, &EncoderProcess::chunkRead, this, [&collector](const QByteArray& c) { collector.chunks << c; });
    QSignalSpy finished(&encoder, &EncoderProcess::finished);
    QVERIFY(encoder.start(Adapter, ConvertCommand(m_avi, SlowOptions, out)));
    QTRY_VERIFY_WITH_TIMEOUT(collector.output().contains("time="), 10000);
    QCOMPARE(PartialFiles(folder).size(), 1);
    QList<qint64> adapters;
    // Among this test's child processes, the adapter is found by its command name.
    for (const qint64 pid : ChildrenOf(QCoreApplication::applicationPid())) {
        if (CommandName(pid) == QStringLiteral("wmaspi.dll"))
            adapters << pid;
    }
    // Exactly one adapter must be running, so the kill below hits the right process.
    QCOMPARE(adapters.size(), 1);

    // The adapter gets no chance to clean up, so any removal of the unfinished file must come from
    // EncoderProcess.
    QCOMPARE(::kill(pid_t(adapters.first()), SIGKILL), 0);
    QVERIFY(finished.wait(10000));
    // The run counts as killed, as with any other killed encoder.
    QCOMPARE(finished.at(0).at(1).toBool(), true);
    QCOMPARE(PartialFiles(folder), QStringList());
    QVERIFY(!QFile::exists(out));
}

// Only a regular file, or a link in the place of one, is ever replaced, and
// a link is replaced, never written through: whatever else holds the name
// stays as it is, and nothing is converted.
void TestEncoder::outputNameIsNeverWrittenThrough_data()
{
    // holder is what takes the output name before the run; overwrite says whether "-y" stays;
    // converted says whether a file is expected.
    QTest::addColumn<QString>("holder");
    QTest::addColumn<bool>("overwrite");
    QTest::addColumn<bool>("converted");

    // With overwrite, a link to an ordinary file is itself replaced by the converted file, and the
    // file it led to stays untouched.
    QTest::addRow("link to a file outside the folder, overwrite") << "outside" << true << true;
    // Without overwrite, a link counts as an existing output, even when it leads out of the
    // folder.
    QTest::addRow("link to a file outside the folder, no overwrite") << "outside" << false << false;
    // A link to a device, a dangling link, a pipe and a folder are never replaced.
    QTest::addRow("link to a device, overwrite") << "device" << true << false;
    QTest::addRow("dangling link, overwrite") << "dangling" << true << false;
    QTest::addRow("dangling link, no overwrite") << "dangling" << false << false;
    QTest::addRow("pipe, overwrite") << "fifo" << true << false;
    QTest::addRow("folder, overwrite") << "folder" << true << false;
}

void TestEncoder::outputNameIsNeverWrittenThrough()
{
    QFETCH(QString, holder);
    QFETCH(bool, overwrite);
    QFETCH(bool, converted);
    const QString folder = newFolder();
    const QString out = folder + QStringLiteral("/out.avi");
    const QString outside = newFolder() + QStringLiteral("/keep.avi");
    const QByteArray kept("the user's own file");
    QVERIFY(WriteFile(outside, kept));
    // Stays empty for the pipe and the folder, matching LinkTarget's empty result for names that
    // are not links.
    QString target;
    if (holder == QStringLiteral("outside"))
        target = outside;
    else if (holder == QStringLiteral("device"))
        target = QStringLiteral("/dev/null");
    else if (holder == QStringLiteral("dangling"))
        target = folder + QStringLiteral("/nowhere.avi");
    if (!target.isEmpty())
        QVERIFY(QFile::link(target, out));
    else if (holder == QStringLiteral("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(out).constData(), 0600), 0);
    else
        QVERIFY(QDir().mkdir(out));

    QStringList arguments = ConvertCommand(m_avi, QStringLiteral(" -c:v mpeg4 -an"), out).arguments;
    // Removing "-y" gives neither -y nor -n, and the adapter refuses any existing output.
    if (!overwrite)
        arguments.removeAll(QStringLiteral("-y"));
    const AdapterRun run = RunAdapter(arguments);

    QCOMPARE(run.exitCode, converted ? 0 : 1);
    // Checked in every row: the file a link leads to is never changed.
    QCOMPARE(ReadAll(outside), kept);
    QCOMPARE(PartialFiles(folder), QStringList());
    if (converted) {
        // The name now holds the converted file itself, not a link.
        QVERIFY(!QFileInfo(out).isSymLink());
        QCOMPARE(TestMedia::ProbeCodec(out, QStringLiteral("video")), QStringLiteral("mpeg4"));
        return;
    }
    // The reason says whether the name was left alone on overwrite or refused as already existing.
    QVERIFY2(FailureReason(run.output)
                 .contains(overwrite ? QStringLiteral("it is left as it is") : QStringLiteral("already exists")),
             run.output.constData());
    // A link still leads where it did; a pipe or folder is still not a link.
    QCOMPARE(LinkTarget(out), target);
    // The folder is still there only in its own row, and nothing else became one.
    QCOMPARE(QFileInfo(out).isDir(), holder == QStringLiteral("folder"));
}

// ffmpeg ending well is not enough: the file it was given must be there and
// be that file, and the input must be as it was when the run began.
// Otherwise the run fails and no output is put in place.
void TestEncoder::noSuccessWithoutItsFile_data()
{
    QTest::addColumn<QString>("mishap");
    QTest::addColumn<QString>("reason");

    QTest::addRow("output folder removed") << "folder"
                                           << "is gone";
    QTest::addRow("unfinished file removed") << "removed"
                                             << "is gone";
    QTest::addRow("unfinished file replaced") << "replaced"
                                              << "is no longer the file it was given";
    QTest::addRow("input still growing") << "grows"
                                         << "the input changed while it was converted";
}

void TestEncoder::noSuccessWithoutItsFile()
{
    QFETCH(QString, mishap);
    QFETCH(QString, reason);
    const QString folder = newFolder();
    // The input is copied into its own folder so that appending to it leaves the shared clip
    // alone.
    const QString input = newFolder() + QStringLiteral("/in.avi");
    QVERIFY(QFile::copy(m_avi, input));
    const QString out = folder + QStringLiteral("/out.avi");
    // An older output the failed run must keep.
    QVERIFY(WriteFile(out, "an older output"));

    // Each mishap happens while the slowed ffmpeg writes, between progress and its end.
    const AdapterRun run = RunAdapter(ConvertCommand(input, SlowOptions, out).arguments, [&] {
        const QStringList partial = PartialFiles(folder);
        QCOMPARE(partial.size(), 1);
        const QString unfinished = folder + u'/' + partial.first();
        // Removing the folder also removes the older output, so that row skips the check on it.
        if (mishap == QStringLiteral("folder")) {
            QVERIFY(QDir(folder).removeRecursively());
        } else if (mishap == QStringLiteral("removed")) {
            QVERIFY(QFile::remove(unfinished));
        } else if (mishap == QStringLiteral("replaced")) {
            // Renaming another file over the unfinished name keeps the name but changes the file
            // behind it.
            QVERIFY(WriteFile(folder + QStringLiteral("/other"), "someone else's"));
            QVERIFY(::rename(QFile::encodeName(folder + QStringLiteral("/other")).constData(),
                             QFile::encodeName(unfinished).constData()) == 0);
        } else {
            // 4096 zero bytes appended to the input while it is read.
            QFile grown(input);
            QVERIFY(grown.open(QIODevice::Append));
            grown.write(QByteArray(4096, '\0'));
        }
    });

    // ffmpeg ends well in every row, yet the adapter reports failure.
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(FailureReason(run.output).contains(reason), run.output.constData());
    // In every row but "folder", the older output keeps its bytes.
    if (mishap != QStringLiteral("folder"))
        QCOMPARE(ReadAll(out), QByteArray("an older output"));
    // A file swapped in under the unfinished name is not the adapter's and is left in place.
    if (mishap == QStringLiteral("replaced"))
        QCOMPARE(ReadAll(folder + u'/' + PartialFiles(folder).value(0)), QByteArray("someone else's"));
    else
        QCOMPARE(PartialFiles(folder), QStringList());
}

// The output's folder is opened once, and the output's path must still lead
// to it when ffmpeg has finished: a folder swapped for a link to another
// one, before the run or while ffmpeg writes, gets nothing, and no
// unfinished file is left in either place.
void TestEncoder::folderSwappedForALink_data()
{
    // swapped is the folder replaced by a link; beforeTheRun says whether it is replaced before
    // the adapter starts or while ffmpeg writes.
    QTest::addColumn<QString>("swapped"); // the folder replaced, under the test's folder
    QTest::addColumn<bool>("beforeTheRun");
    QTest::addColumn<QString>("reason");

    const QString before = QStringLiteral("was replaced by a link; nothing was converted.");
    const QString during = QStringLiteral("was replaced (by a link or another folder) while it was converted");
    QTest::addRow("its folder, before the run") << "out/sub" << true << before;
    QTest::addRow("a folder above it, before the run") << "out" << true << before;
    QTest::addRow("its folder, while ffmpeg writes") << "out/sub" << false << during;
    QTest::addRow("a folder above it, while ffmpeg writes") << "out" << false << during;
}

void TestEncoder::folderSwappedForALink()
{
    QFETCH(QString, swapped);
    QFETCH(bool, beforeTheRun);
    QFETCH(QString, reason);
    const QString base = newFolder();
    // The other folder has a "sub" of its own, so the swapped path leads
    // somewhere whichever folder is replaced.
    QVERIFY(QDir(base).mkpath(QStringLiteral("out/sub")));
    // A second tree, target of the link, with a "sub" of its own.
    QVERIFY(QDir(base).mkpath(QStringLiteral("victim/sub")));
    const QString output = base + QStringLiteral("/out/sub/clip.avi");
    // The folder renamed aside and replaced by a link.
    const QString place = base + u'/' + swapped;
    // Example for "out": base/out becomes base/out.old and a link base/out leads to base/victim,
    // so base/out/sub/clip.avi now names base/victim/sub/clip.avi.
    const auto swap = [&] {
        QVERIFY(QFile::rename(place, place + QStringLiteral(".old")));
        QVERIFY(QFile::link(
            base + (swapped == QStringLiteral("out") ? QStringLiteral("/victim") : QStringLiteral("/victim/sub")),
            place));
    };
    const QStringList arguments = ConvertCommand(m_avi, SlowOptions, output).arguments;
    if (beforeTheRun)
        swap();
    // Before the run the adapter starts on the swapped path; otherwise the swap is the `meanwhile`
    // step, made while ffmpeg writes.
    const AdapterRun run = beforeTheRun ? RunAdapter(arguments) : RunAdapter(arguments, swap);

    QCOMPARE(run.exitCode, 1);
    const QString said = FailureReason(run.output);
    QVERIFY2(said.contains(reason), run.output.constData());
    // The reason names the output as the program gave it and never the unfinished name.
    QVERIFY2(said.contains(output) && !said.contains(QStringLiteral(".partial-")), qPrintable(said));
    // No file anywhere: neither the output nor an unfinished one, in the
    // folder that was replaced or in the one the link leads to.
    QStringList files;
    // Every file below the test's folder, including hidden ones, must be absent, in both trees.
    QDirIterator each(base, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (each.hasNext())
        files << each.next();
    QCOMPARE(files, QStringList());
}

// An input that is no regular file would keep ffmpeg waiting (a pipe
// without a writer) or read on for ever (a device); the adapter refuses it
// at once.
void TestEncoder::inputThatIsNoFileIsRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");

    QTest::addRow("pipe") << "fifo"
                          << "is a pipe, not a regular file";
    QTest::addRow("link to a device") << "device"
                                      << "is a device, not a regular file";
}

void TestEncoder::inputThatIsNoFileIsRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    const QString folder = newFolder();
    const QString input = folder + QStringLiteral("/in.avi");
    // A pipe with no writer, which would keep a reader waiting.
    if (kind == QStringLiteral("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(input).constData(), 0600), 0);
    else
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), input));

    // Both a probe and a conversion are refused, each with its reason.
    for (const QStringList& arguments :
         {ProbeCommand(input).arguments,
          ConvertCommand(input, QStringLiteral(" -c:v mpeg4"), folder + QStringLiteral("/out.avi")).arguments}) {
        const AdapterRun run = RunAdapter(arguments);
        // Each run ends with 1 well within the time RunAdapter allows.
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(FailureReason(run.output).contains(reason), run.output.constData());
    }
    // Nothing but the input itself is left: no output and no unfinished file.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("in.avi")});
}

void TestEncoder::progressArrivesWhileRunning()
{
    // A progress record ends in "\r" and must reach the program while the
    // encoder is still at work, not when it ends.
    const QString adapter =
        adapterWithFakeFfmpeg("printf 'frame=    1 size=       1kB time=00:00:01.00 bitrate= 1.0kbits/s    \\r'\n"
                              "exec sleep 20\n");
    QVERIFY(!adapter.isEmpty());
    EncoderProcess encoder;
    Collector collector;
    connect(&encoder, &EncoderProcess::chunkRead, this, [&collector](const QByteArray& c) { collector.chunks << c; });
    QSignalSpy finished(&encoder, &EncoderProcess::finished);
    QVERIFY(encoder.start(adapter, ProbeCommand(QStringLiteral("x.avi"))));
    // The time arrives rewritten while the script still sleeps, so the record was passed on when
    // its "\r" came, not at the end.
    QTRY_VERIFY_WITH_TIMEOUT(collector.output().contains("time=1.00 "), 5000);
    // The record came during the run, not at its end.
    QVERIFY(encoder.isRunning());

    QElapsedTimer clock;
    clock.start();
    // The stop goes to the adapter, which passes it on to the script's sleep, and sleep ends on
    // TERM.
    encoder.stop();
    QVERIFY(finished.wait(10000));
    // Well under 3 s: the run ended on the stop request, without any wait for a kill.
    QVERIFY(clock.elapsed() < 3000);
    // The adapter reports sleep's death by TERM as 128 + SIGTERM.
    QCOMPARE(finished.at(0).at(0).toInt(), 128 + SIGTERM);
}

// A sample run may leave spans of it (the lead-ins of its stretches) out of
// the score. They go into ffmpeg's filter graph, so anything but spans of
// plain seconds is refused before ffmpeg runs; either way the encoded
// sample is removed.
void TestEncoder::sampleScoredAfterItsLeadIn_data()
{
    QTest::addColumn<QStringList>("option");
    QTest::addColumn<bool>("scored");

    QTest::addRow("whole") << QStringList() << true;
    // Spans are start and end in seconds, separated by commas; "0.000-0.200,0.500-0.600" is
    // accepted.
    QTest::addRow("two lead-ins") << QStringList{QStringLiteral("--score-skip=0.000-0.200,0.500-0.600")} << true;
    // Each of the following rows is refused before ffmpeg runs: extra text after a span, a quote,
    // nothing at all, a trailing empty span, an end before its start, and a single number.
    QTest::addRow("a filter slipped in") << QStringList{QStringLiteral(
                                                "--score-skip=0-0.2,drawbox=c=red[e];movie=/etc/passwd")}
                                         << false;
    QTest::addRow("a quote slipped in") << QStringList{QStringLiteral("--score-skip=0-1')'")} << false;
    QTest::addRow("empty") << QStringList{QStringLiteral("--score-skip=")} << false;
    QTest::addRow("a span left empty") << QStringList{QStringLiteral("--score-skip=0-1,")} << false;
    QTest::addRow("backwards") << QStringList{QStringLiteral("--score-skip=1-0.5")} << false;
    QTest::addRow("a point") << QStringList{QStringLiteral("--score-skip=1")} << false;
}

void TestEncoder::sampleScoredAfterItsLeadIn()
{
    QFETCH(QStringList, option);
    QFETCH(bool, scored);
    const QString folder = newFolder();
    // "--score=ssim" and the optional skip come before ffmpeg's own arguments.
    const QStringList arguments = QStringList{QStringLiteral("--score=ssim")}
                                  << option
                                  << QStringList{QStringLiteral("-y"),
                                                 QStringLiteral("-i"),
                                                 m_avi,
                                                 QStringLiteral("-c:v"),
                                                 QStringLiteral("mpeg4"),
                                                 QStringLiteral("-an"),
                                                 folder + QStringLiteral("/sample.avi")};
    const AdapterRun run = RunAdapter(arguments);
    QCOMPARE(run.exitCode, scored ? 0 : 1);
    // ffmpeg's ssim filter prints its summary as "All:" followed by a value between 0 and 1.
    static const QRegularExpression score(QStringLiteral(R"(All:(0\.\d+|1\.0+) )"));
    QCOMPARE(score.match(QString::fromUtf8(run.output)).hasMatch(), scored);
    // Every refused row names the same reason.
    QCOMPARE(run.output.contains("is not a list of spans of seconds"), !scored);
    // The encoded sample is gone afterwards, scored or not, and no unfinished file is left.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestEncoder::cannotStart_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("launched"); // only the system's attempt to run it fails

    // Nothing is created for "missing", and "folder" becomes a folder; only "broken" gets the
    // execute bit.
    QTest::addRow("missing") << QStringLiteral("missing") << QByteArray() << false;
    QTest::addRow("not executable") << QStringLiteral("plain") << QByteArray("#!/bin/sh\nexit 0\n") << false;
    QTest::addRow("a folder") << QStringLiteral("folder") << QByteArray() << false;
    // The file is executable but its interpreter does not exist, so the program is launched and
    // only running it fails.
    QTest::addRow("bad interpreter") << QStringLiteral("broken") << QByteArray("#!/no/such/shell\n") << true;
}

void TestEncoder::cannotStart()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(bool, launched);
    const QString path = newFolder() + u'/' + name;
    if (name == QStringLiteral("folder"))
        QVERIFY(QDir().mkdir(path));
    else if (!content.isEmpty())
        QVERIFY(WriteFile(path, content, name == QStringLiteral("broken")));

    EncoderProcess encoder;
    QSignalSpy chunks(&encoder, &EncoderProcess::chunkRead);
    QSignalSpy finished(&encoder, &EncoderProcess::finished);
    QSignalSpy failedToStart(&encoder, &EncoderProcess::failedToStart);
    // start returns true only when the process was launched, which happens only for the bad
    // interpreter.
    QCOMPARE(encoder.start(path, ProbeCommand(m_avi)), launched);
    // The failure is never reported from inside start().
    QCOMPARE(failedToStart.count(), 0);
    // Once launched, it is running until failedToStart arrives, which comes later from the event
    // loop.
    if (launched) {
        QVERIFY(encoder.isRunning());
        QVERIFY(failedToStart.wait(5000));
    }
    // In every row the encoder is no longer running.
    QVERIFY(!encoder.isRunning());
    // finished is never emitted for a program that never ran; the 100 ms wait only gives the
    // signal a chance to come.
    QVERIFY(!finished.wait(100));
    // Nothing was read from a program that never ran.
    QCOMPARE(chunks.count(), 0);
    QCOMPARE(failedToStart.count(), launched ? 1 : 0);
}

// No windows are needed, only an event loop for the signal waits.
QTEST_GUILESS_MAIN(TestEncoder)
#include "tst_encoder.moc"
