// Encoders that misbehave on purpose, odd file names, an output folder
// that goes away and long batches: the window keeps answering, every
// encoder run ends, no input is overwritten and nothing leaks.
#include "TestHelpers.h"
#include "WindowFixture.h"

#include "core/tasks/MediaNames.h"
#include "core/tasks/QueueKeeper.h"
#include "core/tasks/TaskQueue.h"
#include "gui/dialogs/TSettingForm.h"
#include "gui/widgets/PictureButton.h"
#include "gui/window/TMainForm.h"
#include "gui/window/TaskAddQueue.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>

namespace {

// Generous for a loaded machine; every wait ends as soon as its condition holds.
constexpr int BatchTimeoutMs = 20000;

// A file that cannot be opened reads as empty, the same as an empty file, so callers compare
// against content that is never empty.
QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Makes the parent folders first; true only when the file opened and every byte went in.
bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A process that has ended but is not yet reaped counts as gone.
bool IsAlive(qint64 pid)
{
    // The stat line is "pid (command) state ...", and the command may hold blanks or ')', so the
    // state is read two characters past the last ')': for "1234 (sh) S 1" the ')' is at index 8
    // and 'S' at index 10.
    const QByteArray stat = ReadBytes(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype close = stat.lastIndexOf(')');
    // A process gone before its file is read gives empty bytes, so close is -1 and it counts as
    // not alive.
    return close > 0 && stat.size() > close + 2 && stat.at(close + 2) != 'Z';
}

QList<qint64> LivingProcesses()
{
    QList<qint64> pids;
    // Every entry under /proc that reads as a number is a process id; "self" and other names fail
    // the number check.
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (number && IsAlive(pid))
            pids << pid;
    }
    return pids;
}

// Living processes whose command line mentions `marker` (a temporary
// folder's unique name), this test itself excepted.
QList<qint64> ProcessesMentioning(const QString& marker)
{
    QList<qint64> found;
    // /proc/<pid>/cmdline holds the arguments separated by NUL bytes, so the marker is found when
    // it lies within any single argument.
    for (const qint64 pid : LivingProcesses()) {
        if (pid != QCoreApplication::applicationPid() &&
            ReadBytes(QStringLiteral("/proc/%1/cmdline").arg(pid)).contains(marker.toUtf8()))
            found << pid;
    }
    return found;
}

// Counts the living processes whose parent is this test process.
int LivingChildren()
{
    int children = 0;
    const QByteArray self = QByteArray::number(QCoreApplication::applicationPid());
    for (const qint64 pid : LivingProcesses()) {
        const QByteArray stat = ReadBytes(QStringLiteral("/proc/%1/stat").arg(pid));
        // After ") " the fields are the state, then the parent's id, so value(1) is the parent;
        // value() gives an empty array for a short or unread line, which never matches.
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (fields.value(1) == self)
            ++children;
    }
    return children;
}

int OpenDescriptors()
{
    // Counts the entries under /proc/self/fd, one per descriptor open in this process.
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
}

// The same noise on every run, so a failure can be repeated.
QByteArray Noise(quint32 seed, qsizetype size)
{
    // A generator seeded with the same value yields the same sequence, and bounded(256) gives each
    // byte any value from 0 to 255.
    QRandomGenerator generator(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}

// Each misbehaving encoder notes its process id in wmaspi.dll.pid first.
QByteArray Script(const QByteArray& body)
{
    // The pid line comes before the body, so even a body that crashes or never ends leaves its id
    // behind; $$ is the shell's own id and "$0.pid" lies beside the script.
    return "#!/bin/sh\necho $$ > \"$0.pid\"\n" + body;
}

// A stand-in for conversions only: a batch probes each input it knows
// nothing of ("-i INPUT") before converting it, and this one answers such a
// probe with nothing, before it writes down its process id.
QByteArray ConversionScript(const QByteArray& body)
{
    // A probe exits before the pid line runs, so the pid file only ever names a conversion run.
    return "#!/bin/sh\n[ \"$1\" = -i ] && exit 0\necho $$ > \"$0.pid\"\n" + body;
}

// The conversions among a recording encoder's runs (a probe starts with "-i").
QList<QStringList> Conversions(const QList<QStringList>& runs)
{
    // A run counts as a conversion when its first argument is "-y".
    QList<QStringList> conversions;
    for (const QStringList& run : runs) {
        if (run.value(0) == QStringLiteral("-y"))
            conversions << run;
    }
    return conversions;
}

// Prints a probe answer naming "$2", the input after "-i", with a duration of 00:00:07.00 and a
// 640x480 picture; the probe rows expect exactly those values.
const QByteArray Report = "printf \"Input #0, avi, from '%s':\\n  Duration: 00:00:07.00, start: 0.000000, "
                          "bitrate: 1 kb/s\\n    Stream #0:0: Video: mpeg4, yuv420p, 640x480, 25 fps\\n\" \"$2\"\n";

QString Media(const WindowFixture& w, const QString& name)
{
    // With an empty name the result is the media folder itself, ending in '/'.
    return w.dir.path() + QStringLiteral("media/") + name;
}

// An input file holding its own name, queued without a probe.
QString AddInput(const WindowFixture& w, const QString& name)
{
    // The file holds its own name, so reading it back later shows whether any run wrote over it.
    const QString path = Media(w, name);
    WriteBytes(path, name.toUtf8());
    w.addTask(path);
    return path;
}

qint64 EncoderPid(const WindowFixture& w)
{
    // toLongLong gives 0 for text that is not a number, so callers check for a value above 0
    // before trusting it.
    return w.dir.read(QStringLiteral("wmaspi.dll.pid")).trimmed().toLongLong();
}

} // namespace

class TestFaultsEncoder : public QObject
{
    Q_OBJECT

private slots:
    void probeEnds_data();
    void probeEnds();
    void batchSurvivesEncoder_data();
    void batchSurvivesEncoder();
    void hangingConversionStops_data();
    void hangingConversionStops();
    void outputFolderGoesAway_data();
    void outputFolderGoesAway();
    void outputNeverOverwritesAnotherInput();
    void oddNamesReachEncoderWhole();
    void shellSyntaxInProfileStaysText();
    void longBatchLeaksNothing();
};

void TestFaultsEncoder::probeEnds_data()
{
    QTest::addColumn<QByteArray>("script"); // empty: no encoder at all
    QTest::addColumn<bool>("executable");
    QTest::addColumn<QString>("duration"); // null: whatever the noise gives
    QTest::addColumn<QString>("size");

    const QString seven = QStringLiteral("00:00:07.00");
    const QString frame = QStringLiteral(" 640x480");
    // "" is not null, so these rows require an empty duration and size after a probe that cannot
    // start or prints nothing.
    QTest::addRow("missing") << QByteArray() << true << QString("") << QString("");
    QTest::addRow("not executable") << Script(Report) << false << QString("") << QString("");
    // The crash comes after the duration line but before any stream line, so the duration is kept
    // and the picture size stays empty.
    QTest::addRow("crashes after the duration")
        << Script("printf \"from '%s':\\n  Duration: 00:00:07.00, start: 0.0, bitrate: 1 kb/s\\n\" \"$2\"\n"
                  "kill -SEGV $$\nsleep 5\n")
        << true << seven << QString("");
    // The null expectations leave what the noise yields unchecked; only the checks that hold for
    // every row apply.
    QTest::addRow("random bytes") << Script("cat \"$0.noise\"\n") << true << QString() << QString();
    // The values from the report must survive the 200000 NUL bytes that follow it.
    QTest::addRow("NUL bytes after the report")
        << Script(Report + "head -c 200000 /dev/zero\n") << true << seven << frame;
    // Three million 'x' with no line end follow the report; the report's values must still be
    // read.
    QTest::addRow("one huge line after the report")
        << Script(Report + "head -c 3000000 /dev/zero | tr '\\000' x\n") << true << seven << frame;
    QTest::addRow("nothing at all") << Script("exit 0\n") << true << QString("") << QString("");
    // yes never stops, so only the limits set on the probes can end this run; its "Duration: 9"
    // lines leave the values unpredictable, hence null.
    QTest::addRow("never stops talking") << Script(Report + "exec yes 'Duration: 9'\n") << true << QString()
                                         << QString();
    // A dot every 50 ms never leaves the 300 ms of quiet set as the silence limit, so the time
    // limit is what ends this run.
    QTest::addRow("trickles forever") << Script(Report + "while :; do printf .; sleep 0.05; done\n") << true << seven
                                      << frame;
    // Quiet right after the report until the probe is ended; the report's values must stand.
    QTest::addRow("silent forever") << Script(Report + "exec sleep 1000\n") << true << seven << frame;
}

void TestFaultsEncoder::probeEnds()
{
    QFETCH(QByteArray, script);
    QFETCH(bool, executable);
    QFETCH(QString, duration);
    QFETCH(QString, size);

    WindowFixture w;
    // With an empty script nothing is installed, so the encoder path has no file at all.
    if (!script.isEmpty())
        w.dir.installFakeEncoder(script);
    w.openForBatch();
    // Owner read and write only, with no execute bit, so the file exists but cannot be started.
    if (!executable)
        QVERIFY(QFile(w.dir.encoderPath()).setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    // Only the random-bytes row reads this file; the other scripts ignore it.
    WriteBytes(w.dir.encoderPath() + QStringLiteral(".noise"), Noise(3, 256 * 1024));
    const QString input = Media(w, QStringLiteral("clip.avi"));
    WriteBytes(input, "input");
    // Both fields start as "stale", so a probe that left them untouched is caught below.
    w.form->addQueue().lastProbe().duration = w.form->addQueue().lastProbe().videoSize = QStringLiteral("stale");

    ProbeService& probes = w.form->addQueue().probes();
    // 300 ms of silence and 2 s in all keep the endless rows short; addFiles then waits at most 5
    // s for the task.
    probes.setSilenceLimitMs(300);
    probes.setTimeLimitMs(2000);
    QVERIFY(w.addFiles({input}, 5000));
    QCOMPARE(w.form->tasks().count(), 1);
    // A null expected duration skips these two comparisons for rows whose values the noise or the
    // cut decides.
    if (!duration.isNull()) {
        QCOMPARE(w.form->addQueue().lastProbe().duration, duration);
        QCOMPARE(w.form->addQueue().lastProbe().videoSize, size);
    }
    QVERIFY(w.form->addQueue().lastProbe().duration != QStringLiteral("stale"));
    // sourceEnd must equal the duration in every row, empty or not.
    QCOMPARE(w.form->addQueue().lastProbe().sourceEnd, w.form->addQueue().lastProbe().duration);
    QCOMPARE(ReadBytes(input), QByteArray("input"));
    // A pid above 0 means the script ran far enough to write it; that process must be gone once
    // addFiles returns.
    if (EncoderPid(w) > 0)
        QVERIFY(!IsAlive(EncoderPid(w)));
    // No process still names the fixture folder in its command line, whether a probe or a stray
    // child.
    QCOMPARE(ProcessesMentioning(w.dir.path()), QList<qint64>());
    // A failed or odd probe shows no message to the user.
    QVERIFY(w.desktop.messages.isEmpty());
}

void TestFaultsEncoder::batchSurvivesEncoder_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<bool>("executable");
    QTest::addColumn<QStringList>("statuses");
    QTest::addColumn<QString>("message");

    const QString launchFailed = QStringLiteral("Error on CreateProcess()");
    const QString bothFailed = QStringLiteral("The coversion is completed, but 2 of 2 files failed. To see why, "
                                              "right-click a file marked \"Failed\" and choose \"Show Encoder Log\".");
    const QString success = QStringLiteral("The coversion is completed successfully.");
    const QStringList complete{QStringLiteral("Complete"), QStringLiteral("Complete")};
    // When the encoder cannot start, the first task fails, the second keeps "OK", and the launch
    // error is the only message.
    QTest::addRow("missing") << QByteArray() << true << QStringList{QStringLiteral("Failed"), QStringLiteral("OK")}
                             << launchFailed;
    QTest::addRow("not executable") << Script("exit 0\n") << false
                                    << QStringList{QStringLiteral("Failed"), QStringLiteral("OK")} << launchFailed;
    // A crash fails each task in turn, and the message counts both.
    QTest::addRow("crashes mid-run")
        << Script("echo banner; echo input; echo 'frame=1 time=3.00 bitrate=1k'\nkill -SEGV $$\nsleep 5\n") << true
        << QStringList{QStringLiteral("Failed"), QStringLiteral("Failed")} << bothFailed;
    // Noise, NULs, one huge line or no output at all still leave both tasks "Complete" for these
    // scripts, which end without a crash.
    QTest::addRow("random bytes") << Script("cat \"$0.noise\"\n") << true << complete << success;
    QTest::addRow("NUL bytes") << Script("head -c 200000 /dev/zero\n") << true << complete << success;
    QTest::addRow("one huge line") << Script("head -c 3000000 /dev/zero | tr '\\000' 't'\n") << true << complete
                                   << success;
    QTest::addRow("nothing at all") << Script("exit 0\n") << true << complete << success;
}

void TestFaultsEncoder::batchSurvivesEncoder()
{
    QFETCH(QByteArray, script);
    QFETCH(bool, executable);
    QFETCH(QStringList, statuses);
    QFETCH(QString, message);

    WindowFixture w;
    if (!script.isEmpty())
        w.dir.installFakeEncoder(script);
    w.openForBatch();
    if (!executable)
        QVERIFY(QFile(w.dir.encoderPath()).setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    WriteBytes(w.dir.encoderPath() + QStringLiteral(".noise"), Noise(4, 256 * 1024));
    const QString first = AddInput(w, QStringLiteral("first.avi"));
    const QString second = AddInput(w, QStringLiteral("second.avi"));

    QVERIFY(w.trigger(w.ui.named<QAction>("actStart")));
    // Checked while the batch may still run, so the window must answer during it.
    QVERIFY(WindowAnswers(w.form.get()));
    QTRY_VERIFY_WITH_TIMEOUT(w.isIdle(), BatchTimeoutMs);
    QCOMPARE((QStringList{w.status(0), w.status(1)}), statuses);
    QCOMPARE(w.desktop.messageTexts(), QStringList{message});
    // Each input still holds its own name: no run wrote over it.
    QCOMPARE(ReadBytes(first), QByteArray("first.avi"));
    QCOMPARE(ReadBytes(second), QByteArray("second.avi"));
    // Retried, since the encoder's processes may take a moment to end after the batch goes idle.
    QTRY_COMPARE(ProcessesMentioning(w.dir.path()), QList<qint64>());
}

void TestFaultsEncoder::hangingConversionStops_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<int>("withinMs"); // Stop takes effect this soon

    // ConversionScript answers probes at once, so the pid file and the hanging run both belong to
    // the conversion.
    QTest::addRow("silent") << ConversionScript("echo banner\nexec sleep 1000\n") << 2000;
    QTest::addRow("talking") << ConversionScript("while :; do echo 'frame=1 time=1.00 bitrate=1k'; sleep 0.05; done\n")
                             << 2000;
    // An encoder that ignores the request to end is killed after the grace
    // it gets to remove its unfinished output.
    QTest::addRow("deaf to the stop request")
        << ConversionScript("trap '' TERM\necho banner\nexec sleep 1000\n") << 6000;
}

void TestFaultsEncoder::hangingConversionStops()
{
    QFETCH(QByteArray, script);
    QFETCH(int, withinMs);

    WindowFixture w;
    w.dir.installFakeEncoder(script);
    w.openForBatch();
    const QString input = AddInput(w, QStringLiteral("hangs.avi"));
    // A second task, so the check below shows that Stop ends the whole batch and leaves later
    // tasks at "OK".
    AddInput(w, QStringLiteral("next.avi"));
    QVERIFY(w.trigger(w.ui.named<QAction>("actStart")));
    // First wait for the pid file, then for that process to be seen alive, so the stop below hits
    // a running conversion.
    QTRY_VERIFY(EncoderPid(w) > 0);
    const qint64 pid = EncoderPid(w);
    QTRY_VERIFY(IsAlive(pid));
    QVERIFY(WindowAnswers(w.form.get()));
    QCOMPARE(w.status(0), QStringLiteral("Converting"));

    QElapsedTimer clock;
    // Timed from just before the click, so withinMs bounds the whole stop.
    clock.start();
    QVERIFY(w.click(w.ui.named<PictureButton>("imgStop")));
    // The window keeps answering while the encoder winds up.
    QVERIFY(WindowAnswers(w.form.get()));
    QTRY_COMPARE_WITH_TIMEOUT(w.status(0), QStringLiteral("Stop"), withinMs);
    QVERIFY2(clock.elapsed() < withinMs, qPrintable(QString::number(clock.elapsed())));
    QTRY_VERIFY(w.isIdle());
    QCOMPARE(w.status(1), QStringLiteral("OK"));
    QCOMPARE(w.desktop.messageTexts(), QStringList{QStringLiteral("The Coversion is canceled.")});
    // The encoder process itself must be gone, ended even when it ignored the request.
    QVERIFY(!IsAlive(pid));
    QTRY_COMPARE(ProcessesMentioning(w.dir.path()), QList<qint64>());
    // The stopped run must not have touched its input.
    QCOMPARE(ReadBytes(input), QByteArray("hangs.avi"));
}

void TestFaultsEncoder::outputFolderGoesAway_data()
{
    QTest::addColumn<bool>("replacedByFile");
    QTest::addRow("removed") << false;
    QTest::addRow("replaced by a file") << true;
}

void TestFaultsEncoder::outputFolderGoesAway()
{
    QFETCH(bool, replacedByFile);
    // The first run waits for a sign from the test, then writes its output
    // as every run does; a run that cannot write fails.
    WindowFixture w;
    // The loop leaves "output" set to the last argument, the output path; "$3" is the input after
    // "-y -i", so only the run for first.avi waits for "go", and a failed write exits with 1.
    w.dir.installFakeEncoder(
        ConversionScript("here=$(dirname \"$0\")\nfor output; do :; done\n"
                         "case \"$3\" in *first*) while [ ! -e \"$here/go\" ]; do sleep 0.02; done ;; esac\n"
                         "echo banner; echo input; echo 'frame=1 time=7.00 bitrate=1k'\n"
                         "printf 'converted\\n' > \"$output\" || exit 1\n"));
    w.openForBatch();
    const QStringList inputs{AddInput(w, QStringLiteral("first.avi")), AddInput(w, QStringLiteral("second.avi")),
                             AddInput(w, QStringLiteral("third.avi"))};
    QVERIFY(w.trigger(w.ui.named<QAction>("actStart")));
    // The first conversion is running and waiting before its output folder is taken away.
    QTRY_VERIFY(EncoderPid(w) > 0);

    QVERIFY(QDir(w.outputFolder()).removeRecursively());
    // A plain file then takes the folder's name, so a run trying to write there meets a file
    // instead of a missing folder.
    if (replacedByFile)
        QVERIFY(WriteBytes(w.dir.path() + QStringLiteral("out"), "not a folder"));
    // The go file releases the first run; the later two start with the folder already gone.
    WriteBytes(w.dir.path() + QStringLiteral("go"), "");
    QTRY_VERIFY_WITH_TIMEOUT(w.isIdle(), BatchTimeoutMs);

    // All three fail, so the batch did not make the folder again for the later runs.
    QCOMPARE((QStringList{w.status(0), w.status(1), w.status(2)}),
             (QStringList{QStringLiteral("Failed"), QStringLiteral("Failed"), QStringLiteral("Failed")}));
    QCOMPARE(w.desktop.messageTexts(),
             QStringList{QStringLiteral("The coversion is completed, but 3 of 3 files failed. To see why, right-click "
                                        "a file marked \"Failed\" and choose \"Show Encoder Log\".")});
    for (const QString& input : inputs)
        QCOMPARE(ReadBytes(input), QFileInfo(input).fileName().toUtf8());
    // The file in the folder's place keeps its bytes, and a removed folder is not created again.
    if (replacedByFile)
        QCOMPARE(ReadBytes(w.dir.path() + QStringLiteral("out")), QByteArray("not a folder"));
    else
        QVERIFY(!QFileInfo::exists(w.dir.path() + QStringLiteral("out")));
}

void TestFaultsEncoder::outputNeverOverwritesAnotherInput()
{
    // The output folder holds the inputs: the first task's indexed name is
    // the second task's input and the third task's plain name is the first
    // task's input. Neither "Overwrite" nor the index may make a run write
    // over an input, before or after it is converted.
    WindowFixture w;
    // installArgsEncoder installs an encoder that records each run's arguments, read back through
    // argsEncoderRuns.
    QVERIFY(w.installArgsEncoder());
    w.openForBatch();
    // The overwrite choice is on, so only the check against inputs can keep a run off an existing
    // file.
    QVERIFY(w.form->settingForm()->rdbOverWrite->isChecked());
    const QString first = AddInput(w, QStringLiteral("clip.avi"));
    // From here on the output folder is the media folder, which already holds the first input and
    // will hold the other two.
    w.ui.named<QLineEdit>("edtOutputdir")->setText(Media(w, QString()));
    const QString second = AddInput(w, QStringLiteral("clip_1.avi"));
    const QString third = AddInput(w, QStringLiteral("sub/clip.avi"));
    QVERIFY(w.trigger(w.ui.named<QAction>("actStart")));
    QTRY_VERIFY_WITH_TIMEOUT(w.isIdle(), BatchTimeoutMs);

    QCOMPARE(ReadBytes(first), QByteArray("clip.avi"));
    QCOMPARE(ReadBytes(second), QByteArray("clip_1.avi"));
    QCOMPARE(ReadBytes(third), QByteArray("sub/clip.avi"));
    QStringList outputs;
    // The last argument of each conversion is its output path.
    for (const QStringList& run : Conversions(w.argsEncoderRuns()))
        outputs << run.last();
    QCOMPARE(outputs.size(), 3);
    // The first two tasks' own names and the indexed name of the first are
    // inputs; the second task's indexed name is the first task's output,
    // which it must not replace; the third task's plain name is the first
    // task's input.
    QCOMPARE(outputs, (QStringList{Media(w, QStringLiteral("clip_1_2.avi")), Media(w, QStringLiteral("clip_1_2_2.avi")),
                                   Media(w, QStringLiteral("clip_3.avi"))}));
}

void TestFaultsEncoder::oddNamesReachEncoderWhole()
{
    WindowFixture w;
    QVERIFY(w.installArgsEncoder());
    w.openForBatch();
    // One parameter whose cmd "-b" and caption "800k" become the two arguments right after the
    // input.
    w.dir.write(QStringLiteral("Profiles/Plain.apf"),
                "[Main]\r\nType=avi\r\nPara=1\r\n0=Bit Rate\r\n[Bit Rate]\r\nSort=1\r\nList=0\r\ncmd=-b\r\n"
                "Caption=800k\r\n");
    // Names carry quotes, shell substitutions, a separator, a line end, a leading dash, glob and
    // pipe characters, non-ASCII letters and a 250-letter stem; each must reach the encoder as one
    // argument.
    const QStringList names{QStringLiteral("blanks, \"double\" and 'single' quotes.avi"),
                            QStringLiteral("$(touch pwned).avi"),
                            QStringLiteral("`touch pwned`.avi"),
                            QStringLiteral("; touch pwned; #.avi"),
                            QStringLiteral("a line\nbreak.avi"),
                            QStringLiteral("-y -i leading dash.avi"),
                            QStringLiteral("back\\slash | pipe & star * ?.avi"),
                            QString::fromUtf8("Ünïcødé 名前 ø.avi"),
                            QString(250, u'L') + QStringLiteral(".avi")};
    QStringList inputs;
    for (const QString& name : names) {
        inputs << Media(w, name);
        QVERIFY(WriteBytes(inputs.last(), name.toUtf8()));
    }
    // The combo is emptied so Plain is the only profile to choose.
    w.ui.named<QComboBox>("cmbProfile")->clear();
    w.ui.named<QComboBox>("cmbProfile")->addItem(QStringLiteral("Plain"));
    QVERIFY(w.chooseProfile(QStringLiteral("Plain")));
    QVERIFY(w.addFiles(inputs));
    QCOMPARE(w.rows(), names.size());
    QCOMPARE(w.text(0, 1), QStringLiteral("00:00:07.00"));
    QVERIFY(w.trigger(w.ui.named<QAction>("actStart")));
    QTRY_VERIFY_WITH_TIMEOUT(w.isIdle(), BatchTimeoutMs);

    const QList<QStringList> runs = w.argsEncoderRuns();
    // One probe and one conversion per input, nothing more.
    QCOMPARE(runs.size(), 2 * names.size());
    // The probes run several at once, in any order; the conversions follow
    // the list.
    QList<QStringList> probes = runs.mid(0, names.size());
    QList<QStringList> expectedProbes;
    for (const QString& input : std::as_const(inputs))
        expectedProbes << QStringList{QStringLiteral("-i"), input};
    // The probes run concurrently in no fixed order, so both lists are sorted before comparing.
    std::sort(probes.begin(), probes.end());
    std::sort(expectedProbes.begin(), expectedProbes.end());
    QCOMPARE(probes, expectedProbes);
    for (int i = 0; i < names.size(); ++i) {
        // The output is the output folder, the name's base and ".avi" from the profile's Type.
        const QString output = w.outputFolder() + BaseName(names[i]) + QStringLiteral(".avi");
        // The one picture the probe found is mapped.
        QCOMPARE(runs[names.size() + i],
                 (QStringList{QStringLiteral("-y"), QStringLiteral("-i"), inputs[i], QStringLiteral("-b"),
                              QStringLiteral("800k"), QStringLiteral("-map"), QStringLiteral("0:0"), output}));
        // The recording encoder writes "converted\n" to its output, so the odd path was used
        // exactly as given.
        QCOMPARE(ReadBytes(output), QByteArray("converted\n"));
        QCOMPARE(ReadBytes(inputs[i]), names[i].toUtf8());
        QCOMPARE(w.status(i), QStringLiteral("Complete"));
    }
    // A "pwned" file in any of these folders would mean some name was run by a shell; none may
    // appear.
    for (const QString& folder : {w.dir.path(), Media(w, QString()), w.outputFolder(), QDir::currentPath()})
        QVERIFY2(!QFileInfo::exists(folder + QStringLiteral("/pwned")), qPrintable(folder));
}

void TestFaultsEncoder::shellSyntaxInProfileStaysText()
{
    WindowFixture w;
    QVERIFY(w.installArgsEncoder());
    w.openForBatch();
    // installAdapter places the real adapter at the encoder path; it is moved aside to "adapter",
    // and the recording encoder takes its place for the first batch.
    QVERIFY(w.dir.installAdapter());
    const QString realEncoder = w.dir.path() + QStringLiteral("adapter");
    QVERIFY(QFile::rename(w.dir.encoderPath(), realEncoder));
    QVERIFY(w.installArgsEncoder());
    // Four parameters whose cmd, Caption and Value texts hold a separator, substitutions, a pipe
    // with a redirection and a quoted caption followed by a command.
    w.dir.write(QStringLiteral("Profiles/Shell.apf"),
                "[Main]\r\nType=avi\r\nPara=4\r\n0=Semicolon\r\n1=Substitution\r\n2=Pipe\r\n3=Quoted\r\n"
                "[Semicolon]\r\nSort=1\r\nList=0\r\nReadOnly=1\r\ncmd=; touch pwned;\r\nCaption=x\r\nValue=x\r\n"
                "[Substitution]\r\nSort=2\r\nList=0\r\nReadOnly=1\r\ncmd=$(touch pwned)\r\nCaption=x\r\n"
                "Value=`touch pwned`\r\n"
                "[Pipe]\r\nSort=3\r\nList=0\r\ncmd=| touch pwned &&\r\nCaption=$HOME>pwned\r\n"
                "[Quoted]\r\nSort=3\r\nList=0\r\ncmd=-metadata\r\nCaption=\"title=a b\"; touch pwned\r\n");
    w.ui.named<QComboBox>("cmbProfile")->clear();
    w.ui.named<QComboBox>("cmbProfile")->addItem(QStringLiteral("Shell"));
    QVERIFY(w.chooseProfile(QStringLiteral("Shell")));
    // Loading this profile shows no message.
    QVERIFY(w.desktop.messages.isEmpty());
    const QString input = AddInput(w, QStringLiteral("clip.avi"));

    // Once through the recording encoder, once through the real adapter,
    // which fails on an input that is no video but must start no shell.
    QVERIFY(w.trigger(w.ui.named<QAction>("actStart")));
    QTRY_VERIFY_WITH_TIMEOUT(w.isIdle(), BatchTimeoutMs);
    // The probe the batch ran first reported one picture, which is mapped.
    QCOMPARE(Conversions(w.argsEncoderRuns()).size(), 1);
    // Each text is split at blanks into separate arguments that pass on literally; the double
    // quotes in the last caption only group "title=a b", which keeps the ';' joined to it.
    QCOMPARE(Conversions(w.argsEncoderRuns())[0], (QStringList{QStringLiteral("-y"),
                                                               QStringLiteral("-i"),
                                                               input,
                                                               QStringLiteral(";"),
                                                               QStringLiteral("touch"),
                                                               QStringLiteral("pwned;"),
                                                               QStringLiteral("x"),
                                                               QStringLiteral("$(touch"),
                                                               QStringLiteral("pwned)"),
                                                               QStringLiteral("`touch"),
                                                               QStringLiteral("pwned`"),
                                                               QStringLiteral("|"),
                                                               QStringLiteral("touch"),
                                                               QStringLiteral("pwned"),
                                                               QStringLiteral("&&"),
                                                               QStringLiteral("$HOME>pwned"),
                                                               QStringLiteral("-metadata"),
                                                               QStringLiteral("title=a b;"),
                                                               QStringLiteral("touch"),
                                                               QStringLiteral("pwned"),
                                                               QStringLiteral("-map"),
                                                               QStringLiteral("0:0"),
                                                               w.outputFolder() + QStringLiteral("clip.avi")}));
    // The real adapter returns to the encoder path for the second batch.
    QVERIFY(QFile::remove(w.dir.encoderPath()));
    QVERIFY(QFile::rename(realEncoder, w.dir.encoderPath()));
    QVERIFY(w.trigger(w.ui.named<QAction>("actStart")));
    QTRY_VERIFY_WITH_TIMEOUT(w.isIdle(), BatchTimeoutMs);
    // The run fails, yet the check below finds no "pwned" file, so the adapter too passed these
    // words on without a shell.
    QCOMPARE(w.status(0), QStringLiteral("Failed"));

    for (const QString& folder : {w.dir.path(), Media(w, QString()), w.outputFolder(), QDir::currentPath()})
        QVERIFY2(!QFileInfo::exists(folder + QStringLiteral("/pwned")), qPrintable(folder));
    QCOMPARE(ReadBytes(input), QByteArray("clip.avi"));
}

void TestFaultsEncoder::longBatchLeaksNothing()
{
    WindowFixture w;
    w.dir.installFakeEncoder(Script("echo banner; echo input; echo 'frame=1 time=7.00 bitrate=1k'\n"));
    w.openForBatch();
    // One task first, so that whatever the first run sets up for good is
    // not counted as a leak.
    AddInput(w, QStringLiteral("warm-up.avi"));
    QVERIFY(w.trigger(w.ui.named<QAction>("actStart")));
    QTRY_VERIFY(w.isIdle());
    // Only the 200 new tasks are in the list for the counted batch.
    w.form->tasks().clear();
    // The task list is written on a thread of its own, which has the file
    // open while it writes: counted when no write is underway.
    QueueKeeper* keeper = w.form->findChild<QueueKeeper*>();
    QVERIFY(keeper);
    keeper->waitForWrites();
    // Baselines taken after the warm-up, with no write underway, to compare against after the long
    // batch.
    const int descriptors = OpenDescriptors();
    const int children = LivingChildren();

    // Names run from "task 000" to "task 199", zero-padded to three digits.
    for (int i = 0; i < 200; ++i)
        AddInput(w, QStringLiteral("task %1.avi").arg(i, 3, 10, QLatin1Char('0')));
    QVERIFY(w.trigger(w.ui.named<QAction>("actStart")));
    QTRY_VERIFY_WITH_TIMEOUT(w.isIdle(), 60000);
    // The last of the 200 finished, and the last message reports success.
    QCOMPARE(w.status(199), QStringLiteral("Complete"));
    QCOMPARE(w.desktop.messageTexts().last(), QStringLiteral("The coversion is completed successfully."));
    // Waited for again so the list writer's open file is not counted.
    keeper->waitForWrites();
    QCOMPARE(OpenDescriptors(), descriptors);
    // Retried, since ended children may take a moment to be reaped.
    QTRY_COMPARE(LivingChildren(), children);
}

QTEST_MAIN(TestFaultsEncoder)
#include "tst_faults_encoder.moc"
