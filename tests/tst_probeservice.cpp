// The probe service on its own, without a window: several encoders at once,
// findings handed out in queue order, the limits that keep a misbehaving
// encoder from holding the queue, pausing, clearing and tearing down.
#include "ProgramDir.h"
#include "TestMedia.h"

#include "core/conversion/ProbeService.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>

namespace {

// Plays the encoder. Each "media file" is a shell fragment saying how the
// encoder behaves on it: `report DURATION SIZE` prints a probe report and
// `await LINE` waits until LINE stands in the log beside the media. Each run
// logs "+ NAME PID" when it starts and "- NAME" when its fragment is done;
// the test writes "go" into the same log to let waiting runs carry on.
const QByteArray FakeEncoder =
    "#!/bin/sh\n"
    "media=$2\n"
    "dir=${media%/*}\n"
    "name=${media##*/}\n"
    "report() {\n"
    "    printf \"Input #0, avi, from '%s':\\n  Duration: %s, start: 0.000000, bitrate: 1 kb/s\\n"
    "    Stream #0:0: Video: mpeg4, yuv420p, %s, 25 fps\\n\" \"$media\" \"$1\" \"$2\"\n"
    "}\n"
    "await() { until grep -qx -- \"$1\" \"$dir/log\"; do sleep 0.02; done; }\n"
    "echo \"+ $name $$\" >> \"$dir/log\"\n"
    ". \"$media\"\n"
    "echo \"- $name\" >> \"$dir/log\"\n";

// Plays the adapter with a probe worker (its file holds the worker's
// greeting, wmaspi-probe-worker 1). Each media file is a fragment as for
// FakeEncoder: `report DURATION SIZE` answers, `viaffmpeg DURATION SIZE`
// is left to an encoder run by the worker (a reader it does not take) and
// answered by that run, `crash` and `hang` end or hold the worker. The log
// gets "+worker PID" for each worker, "w NAME" for each file a worker is
// handed and "i NAME" for each run of the encoder. With a file "noworker"
// beside it, the worker ends before its greeting.
const QByteArray FakeWorker =
    "#!/bin/bash\n"
    "here=${0%/*}\n"
    "if [ \"$1\" = --probe-worker ]; then\n"
    "    [ -f \"$here/noworker\" ] && exit 1\n"
    "    echo \"+worker $$\" >> \"$here/log\"\n"
    "    esc() { local t=${1//%/%25}; printf '%s' \"${t// /%20}\"; }\n"
    "    report() {\n"
    "        printf 'text %s\\n' \"$(esc \"Input #0, avi, from '$media':\")\" \\\n"
    "            \"$(esc \"  Duration: $1, start: 0.000000, bitrate: 1 kb/s\")\" \\\n"
    "            \"$(esc \"    Stream #0:0: Video: mpeg4, yuv420p, $2, 25 fps\")\"\n"
    "        printf 'stream index=0 kind=video codec=mpeg4 profile=Simple%%20Profile rate_mode=vfr\\ndone ok\\n'\n"
    "    }\n"
    "    viaffmpeg() { echo 'done unknown reader=hls'; }\n"
    "    crash() { kill -SEGV $$; }\n"
    "    hang() { exec sleep 30; }\n"
    "    echo 'wmaspi-probe-worker 1 confinement=none sockets=open'\n"
    "    while IFS= read -r -d '' media; do\n"
    "        echo \"w ${media##*/}\" >> \"$here/log\"\n"
    "        . \"$media\"\n"
    "    done\n"
    "    exit 0\n"
    "fi\n"
    "media=$2\n"
    "echo \"i ${media##*/}\" >> \"$here/log\"\n"
    "report() {\n"
    "    printf \"Input #0, avi, from '%s':\\n  Duration: %s, start: 0.000000, bitrate: 1 kb/s\\n"
    "    Stream #0:0: Video: mpeg4, yuv420p, %s, 25 fps\\n\" \"$media\" \"$1\" \"$2\"\n"
    "}\n"
    "viaffmpeg() { report \"$@\"; }\n"
    "crash() { :; }\n"
    "hang() { :; }\n"
    ". \"$media\"\n";

// Expected duration for every fragment that runs `report 00:00:07.00 ...`; the findings carry the
// time exactly as the report printed it.
const QString Seven = QStringLiteral("00:00:07.00");
// The size keeps its leading space because the delivered video size includes it, as in ABCD's ' '
// + side and realAdapter's " 320x240".
const QString Vga = QStringLiteral(" 640x480");

// A program directory holding the fake encoder and the media it is asked about.
struct Fixture {
    ProgramDir dir;
    // Service and spies sit behind pointers so that a test can destroy them mid-run and in a
    // chosen order, as deletingKillsRunningProbes does.
    std::unique_ptr<ProbeService> service;
    std::unique_ptr<QSignalSpy> probed;
    std::unique_ptr<QSignalSpy> drained;

    // setMaxRunning and both spies are set up before any test enqueues, so no probed or drained
    // signal can be missed; the defaults give two runs at once with the per-run encoder.
    explicit Fixture(int maxRunning = 2, const QByteArray& encoder = FakeEncoder)
    {
        dir.installFakeEncoder(encoder);
        service = std::make_unique<ProbeService>(dir.encoderPath());
        service->setMaxRunning(maxRunning);
        probed = std::make_unique<QSignalSpy>(service.get(), &ProbeService::probed);
        drained = std::make_unique<QSignalSpy>(service.get(), &ProbeService::drained);
    }

    // The fragment gets a trailing newline before the encoder sources it. The returned path is
    // what the tests enqueue, and it is also how the script finds the log beside it.
    QString media(const QString& name, const QByteArray& fragment) const { return dir.write(name, fragment + '\n'); }

    QStringList log() const
    {
        // The log is read afresh on each call. SkipEmptyParts drops the empty piece after the
        // final newline.
        return QString::fromUtf8(dir.read(QStringLiteral("log"))).split(u'\n', Qt::SkipEmptyParts);
    }
    // The match is on a whole line, e.g. "- a.avi" matches but "- a.avi extra" does not.
    bool logged(const QString& line) const { return log().contains(line); }
    void go() const
    {
        // Appends "go" as a whole line, which `await go` (grep -qx) waits for. The line stays in
        // the log, so runs that reach their await later pass it at once.
        QFile file(dir.path() + QStringLiteral("log"));
        QVERIFY(file.open(QIODevice::Append));
        file.write("go\n");
    }

    // The names that started, in the order they did.
    QStringList started() const
    {
        QStringList names;
        for (const QString& line : log()) {
            // A start line reads "+ NAME PID", so section 1 is the file name.
            if (line.startsWith(u'+'))
                names << line.section(u' ', 1, 1);
        }
        return names;
    }
    // Process ids of the runs that started and never finished their fragment.
    QStringList unfinishedPids() const
    {
        const QStringList lines = log();
        QStringList pids;
        for (const QString& line : lines) {
            // A run counts as unfinished when its "+ NAME PID" line has no matching "- NAME" line.
            // For example, "+ hang.avi 4242" with no "- hang.avi" adds "4242".
            if (line.startsWith(u'+') && !lines.contains(QStringLiteral("- ") + line.section(u' ', 1, 1)))
                pids << line.section(u' ', 2, 2);
        }
        return pids;
    }

    // What was delivered: "name|duration|size" each, in order.
    QStringList delivered() const
    {
        QStringList texts;
        for (const QList<QVariant>& signal : *probed) {
            // Argument 0 of probed is the path and argument 1 is the ProbeFindings. Unreadable
            // files come out with empty duration and size, i.e. "name||".
            const auto findings = signal.at(1).value<ProbeFindings>();
            texts << QFileInfo(signal.at(0).toString()).fileName() + u'|' + findings.duration + u'|' +
                         findings.videoSize;
        }
        return texts;
    }
};

// Delivery("a.avi", "00:00:01.00", " 100x100") gives "a.avi|00:00:01.00| 100x100".
// Delivery("hang.avi") gives "hang.avi||", the form an unreadable file takes.
QString Delivery(const QString& name, const QString& duration = QString(), const QString& size = QString())
{
    return name + u'|' + duration + u'|' + size;
}

// a.avi to d.avi, each having run `report 00:00:0N.00 N00xN00` with N its place.
const QStringList ABCD = [] {
    QStringList texts;
    for (int n = 1; n <= 4; ++n) {
        const QString side = QString::number(n * 100);
        // For n = 3 this gives "c.avi|00:00:03.00| 300x300". The "0%1" is right only while n stays
        // a single digit.
        texts << Delivery(QString(QChar(u'a' + n - 1)) + QStringLiteral(".avi"), QStringLiteral("00:00:0%1.00").arg(n),
                          u' ' + side + u'x' + side);
    }
    return texts;
}();

bool Exists(const QString& pid)
{
    // A dead process keeps its /proc entry until it is reaped, so false here means it was both
    // ended and reaped.
    return QFileInfo::exists(QStringLiteral("/proc/") + pid);
}

} // namespace

class TestProbeService : public QObject
{
    Q_OBJECT

private slots:
    void deliversInQueueOrder();
    void runsAtMostMaxRunning_data();
    void runsAtMostMaxRunning();
    void limits_data();
    void limits();
    void hangingProbeDoesNotStopTheOthers();
    void encoderThatCannotStart_data();
    void encoderThatCannotStart();
    void pauseHoldsStartsAndDeliveries();
    void clearForgetsEverything();
    void deletingKillsRunningProbes();
    void realAdapter();

    // The worker tests install FakeWorker as the encoder. The service then talks to a process
    // started with --probe-worker, and falls back to running the encoder per file where the worker
    // gives no answer.
    void workerProbesInOneProcess();
    void workerLeavesUnknownKindsToTheEncoder();
    void workerThatCrashesOrHangsIsReplaced_data();
    void workerThatCrashesOrHangsIsReplaced();
    void workerThatCannotBeHad();
    void idleWorkerIsLetGo();
    void realWorker();
};

void TestProbeService::deliversInQueueOrder()
{
    // Three runs at once are needed. a and b wait for c to end, so with only two running, a and b
    // would hold both slots and c could never start.
    Fixture f(3);
    // a and b end only after c, and d after a: the ends come c, a, b, d or
    // c, a, d, b, never in queue order.
    const QStringList paths{f.media(QStringLiteral("a.avi"), "await '- c.avi'; report 00:00:01.00 100x100"),
                            f.media(QStringLiteral("b.avi"), "await '- c.avi'; report 00:00:02.00 200x200"),
                            f.media(QStringLiteral("c.avi"), "report 00:00:03.00 300x300"),
                            f.media(QStringLiteral("d.avi"), "await '- a.avi'; report 00:00:04.00 400x400")};
    // A list and a single path both append to the same queue, so pending counts all four.
    f.service->enqueue(paths.mid(0, 3));
    f.service->enqueue(paths.at(3));
    QCOMPARE(f.service->pending(), 4);

    // drained comes only once every queued file has been delivered, and it comes once.
    QVERIFY(f.drained->wait());
    QCOMPARE(f.delivered(), ABCD);
    QCOMPARE(f.drained->count(), 1);
    QCOMPARE(f.service->pending(), 0);
    // Confirms that c really ended before a, so the a, b, c, d order of delivery came from the
    // queue and not from when each run ended.
    QVERIFY(f.log().indexOf(QStringLiteral("- c.avi")) < f.log().indexOf(QStringLiteral("- a.avi")));
}

void TestProbeService::runsAtMostMaxRunning_data()
{
    QTest::addColumn<int>("maxRunning");
    QTest::addRow("one") << 1;
    QTest::addRow("three") << 3;
}

void TestProbeService::runsAtMostMaxRunning()
{
    QFETCH(int, maxRunning);
    // The default is the ideal thread count held to 2..8: one core gives 2 and sixteen give 8. An
    // empty encoder path is enough to read it.
    QCOMPARE(ProbeService(QString()).maxRunning(), qBound(2, QThread::idealThreadCount(), 8));
    Fixture f(maxRunning);
    QStringList paths;
    for (int i = 0; i < 7; ++i)
        paths << f.media(QStringLiteral("%1.avi").arg(i), "await go; report 00:00:07.00 640x480");
    f.service->enqueue(paths);

    QTRY_COMPARE(f.started().size(), maxRunning);
    // A single "go" line frees every run that is waiting or yet to start.
    f.go();
    QVERIFY(f.drained->wait());
    QCOMPARE(f.probed->count(), paths.size());

    // Every run logs its end before it exits, and the service starts the
    // next only once it has seen one exit, so the log never shows more runs
    // at once than the service had.
    int running = 0;
    int most = 0;
    for (const QString& line : f.log()) {
        // The "go" line counts as 0. With maxRunning 1 the log alternates "+", "-", so the running
        // count never passes 1.
        running += line.startsWith(u'+') ? 1 : line.startsWith(u'-') ? -1 : 0;
        most = qMax(most, running);
    }
    QCOMPARE(most, maxRunning);
}

void TestProbeService::limits_data()
{
    // Each row gives a fragment, the silence and total-time limits in ms, and the duration and
    // size expected from whatever output was kept.
    QTest::addColumn<QByteArray>("fragment");
    QTest::addColumn<int>("silenceMs");
    QTest::addColumn<int>("timeMs");
    QTest::addColumn<QString>("duration");
    QTest::addColumn<QString>("size");

    // Silent for 30 s after reporting, so the 1 s silence limit kills it, and the report read
    // before the kill still gives findings.
    QTest::addRow("silent after its report, killed")
        << QByteArray("report 00:00:07.00 640x480; exec sleep 30") << 1000 << 60000 << Seven << Vga;
    // It prints every 0.1 s for 1.5 s. Each gap is under the 1000 ms silence limit, so the run is
    // left to finish and report.
    QTest::addRow("pausing shorter than the silence limit, not killed")
        << QByteArray("for i in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15; do echo tick; sleep 0.1; done\n"
                      "report 00:00:07.00 640x480")
        << 1000 << 60000 << Seven << Vga;
    // Ticking every 0.05 s keeps the silence limit from firing, so only the 1500 ms time limit can
    // end it; the report came before the ticks.
    QTest::addRow("talking past the time limit, killed")
        << QByteArray("report 00:00:07.00 640x480; while :; do echo tick; sleep 0.05; done") << 1000 << 1500 << Seven
        << Vga;
    // Only the output limit can end these before the test gives up.
    QTest::addRow("endless output, killed")
        << QByteArray("report 00:00:07.00 640x480; exec yes") << 60000 << 60000 << Seven << Vga;
    // The Duration line comes before 1,100,000 bytes of "x" lines; the later 9 s report with
    // 320x240 comes after them. Only the earlier 7 s duration is expected, and no size, with the
    // endless yes left to the output limit.
    QTest::addRow("frame size beyond the kept output")
        << QByteArray("printf 'from %s\\n  Duration: 00:00:07.00, start: 0.0\\n' \"$media\"\n"
                      "yes x | head -c 1100000\n"
                      "report 00:00:09.00 320x240; exec yes")
        << 60000 << 60000 << Seven << QString();
    // The first read is exactly one 4095-byte write with a zero byte in it;
    // what follows the zero byte there is dropped, the next read is not.
    QTest::addRow("zero byte ends its chunk only")
        << QByteArray("{ printf 'from %s\\n  Duration: 00:00:07.00, start: 0.0\\n\\0Video: x, y, 9x9,\\n' \"$media\"\n"
                      "  yes x; } | dd bs=4095 count=1 iflag=fullblock status=none\n"
                      "printf 'Stream #0:0: Video: mpeg4, yuv420p, 640x480, 25 fps\\n'")
        << 60000 << 60000 << Seven << Vga;
}

void TestProbeService::limits()
{
    QFETCH(QByteArray, fragment);
    QFETCH(int, silenceMs);
    QFETCH(int, timeMs);
    QFETCH(QString, duration);
    QFETCH(QString, size);
    Fixture f;
    f.service->setSilenceLimitMs(silenceMs);
    f.service->setTimeLimitMs(timeMs);
    f.service->enqueue(f.media(QStringLiteral("z.avi"), fragment));

    // The 15 s wait exceeds the 1 s and 1.5 s limits but is well below the 30 s sleeps and the
    // 60000 ms limits. Rows with 60000 can pass only if the output limit ends the run.
    QVERIFY(f.drained->wait(15000));
    QCOMPARE(f.delivered(), QStringList{Delivery(QStringLiteral("z.avi"), duration, size)});
}

void TestProbeService::hangingProbeDoesNotStopTheOthers()
{
    Fixture f;
    // The 2 s silence limit kills hang.avi. Meanwhile the second slot (the default is two runs)
    // works through b, c and d.
    f.service->setSilenceLimitMs(2000);
    QStringList paths{f.media(QStringLiteral("hang.avi"), "exec sleep 30")};
    for (const char* name : {"b.avi", "c.avi", "d.avi"})
        paths << f.media(QString::fromLatin1(name), "report 00:00:07.00 640x480");
    QStringList logWhenHangDelivered;
    // Snapshots the log when hang.avi's empty findings are delivered. The lambda's references to
    // locals stay valid because the service, and with it the connection, dies with f at the end of
    // the test.
    connect(f.service.get(), &ProbeService::probed, this, [&](const QString& path) {
        if (path == paths.first())
            logWhenHangDelivered = f.log();
    });
    f.service->enqueue(paths);

    QVERIFY(f.drained->wait());
    QCOMPARE(
        f.delivered(),
        (QStringList{Delivery(QStringLiteral("hang.avi")), Delivery(QStringLiteral("b.avi"), Seven, Vga),
                     Delivery(QStringLiteral("c.avi"), Seven, Vga), Delivery(QStringLiteral("d.avi"), Seven, Vga)}));
    // d had already finished when hang.avi was delivered, so the hanging run held no one else
    // back. Its delivery was held only for queue order.
    QVERIFY(logWhenHangDelivered.contains(QStringLiteral("- d.avi")));
}

void TestProbeService::encoderThatCannotStart_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<bool>("executable");
    // An empty script means the encoder file is removed and nothing takes its place.
    QTest::addRow("missing") << QByteArray() << false;
    QTest::addRow("not executable") << FakeEncoder << false;
    // The exec bit is set but the interpreter line names no such file, so starting the process
    // fails.
    QTest::addRow("no interpreter") << QByteArray("#!/nonexistent/sh\n") << true;
}

void TestProbeService::encoderThatCannotStart()
{
    QFETCH(QByteArray, script);
    QFETCH(bool, executable);
    Fixture f;
    QFile::remove(f.dir.encoderPath());
    if (!script.isEmpty()) {
        f.dir.write(QStringLiteral("wmaspi.dll"), script);
        // Permissions are set explicitly so that the owner's exec bit is there only when the row
        // asks for it.
        QFile(f.dir.encoderPath())
            .setPermissions(QFile::ReadOwner | QFile::WriteOwner |
                            (executable ? QFile::ExeOwner : QFile::Permissions()));
    }
    f.service->enqueue(QStringList{f.media(QStringLiteral("a.avi"), "report 00:00:07.00 640x480"),
                                   f.media(QStringLiteral("b.avi"), "report 00:00:07.00 640x480")});

    QVERIFY(f.drained->wait());
    // Each file that could not be probed is still delivered, with empty findings, and drained
    // still follows.
    QCOMPARE(f.delivered(), (QStringList{Delivery(QStringLiteral("a.avi")), Delivery(QStringLiteral("b.avi"))}));
}

void TestProbeService::pauseHoldsStartsAndDeliveries()
{
    Fixture f;
    const QStringList paths{f.media(QStringLiteral("a.avi"), "await go; report 00:00:01.00 100x100"),
                            f.media(QStringLiteral("b.avi"), "report 00:00:02.00 200x200"),
                            f.media(QStringLiteral("c.avi"), "report 00:00:03.00 300x300; await go"),
                            f.media(QStringLiteral("d.avi"), "report 00:00:04.00 400x400")};
    // Paused before enqueueing: for 300 ms neither a start nor a delivery happens.
    f.service->setPaused(true);
    f.service->enqueue(paths);
    QVERIFY(!f.probed->wait(300));
    QCOMPARE(f.started(), QStringList());

    // b ends while a waits, and c takes its place.
    f.service->setPaused(false);
    QTRY_COMPARE(f.started().size(), 3);
    // Paused again before "go". a and c then finish, but nothing is delivered, not even b, which
    // ended earlier. b is held because a comes first in the queue.
    f.service->setPaused(true);
    f.go();
    QTRY_VERIFY(f.logged(QStringLiteral("- a.avi")) && f.logged(QStringLiteral("- c.avi")));
    QVERIFY(!f.probed->wait(300));
    QCOMPARE(f.drained->count(), 0);
    // d does not start while paused even though slots are free. pending still counts files that
    // have finished but are undelivered.
    QCOMPARE(f.started().size(), 3);
    QCOMPARE(f.service->pending(), 4);

    f.service->setPaused(false);
    QVERIFY(f.drained->wait());
    QCOMPARE(f.delivered(), ABCD);
}

void TestProbeService::clearForgetsEverything()
{
    Fixture f;
    const QStringList paths{f.media(QStringLiteral("hang.avi"), "exec sleep 30"),
                            f.media(QStringLiteral("b.avi"), "report 00:00:07.00 640x480"),
                            f.media(QStringLiteral("c.avi"), "await go"),
                            f.media(QStringLiteral("d.avi"), "report 00:00:07.00 640x480")};
    f.service->enqueue(paths);
    // Three started: hang, b, which ends and frees its slot, and c, which waits for "go". Their
    // unfinished runs are hang's and c's.
    QTRY_COMPARE(f.started().size(), 3);
    const QStringList pids = f.unfinishedPids();
    QCOMPARE(pids.size(), 2);

    // pending drops to 0 at once. Both unfinished runs are killed, b's finished findings are
    // dropped, drained is not emitted and d never starts.
    f.service->clear();
    QCOMPARE(f.service->pending(), 0);
    for (const QString& pid : pids)
        QTRY_VERIFY2(!Exists(pid), qPrintable(pid));
    QVERIFY(!f.probed->wait(300));
    QCOMPARE(f.drained->count(), 0);
    QCOMPARE(f.started().size(), 3);

    // The cleared service still works. Only e is delivered, so nothing from before the clear
    // leaked through.
    f.service->enqueue(f.media(QStringLiteral("e.avi"), "report 00:00:07.00 640x480"));
    QVERIFY(f.drained->wait());
    QCOMPARE(f.delivered(), QStringList{Delivery(QStringLiteral("e.avi"), Seven, Vga)});
}

void TestProbeService::deletingKillsRunningProbes()
{
    Fixture f;
    f.service->enqueue(
        QStringList{f.media(QStringLiteral("a.avi"), "exec sleep 30"), f.media(QStringLiteral("b.avi"), "await go")});
    // Neither run can finish by itself: one sleeps for 30 s and the other waits for a "go" that
    // never comes.
    QTRY_COMPARE(f.unfinishedPids().size(), 2);
    const QStringList pids = f.unfinishedPids();

    // The spies go before the service they watch. Destroying the service must then kill both runs.
    f.probed.reset();
    f.drained.reset();
    f.service.reset();
    // Gone from the process table: killed and reaped, not left as zombies.
    for (const QString& pid : pids)
        QTRY_VERIFY2(!Exists(pid), qPrintable(pid));
}

void TestProbeService::realAdapter()
{
    QTemporaryDir folder;
    const QString clip = folder.path() + QStringLiteral("/clip one.avi");
    QVERIFY(TestMedia::MakeClip(clip, 1.0));
    // The clip's length is measured independently by TestMedia::ProbeDuration, to compare with
    // what the service reports.
    const double seconds = TestMedia::ProbeDuration(clip);
    QVERIFY(seconds > 0);

    ProbeService service(QStringLiteral(FW_ADAPTER_PATH));
    QSignalSpy probed(&service, &ProbeService::probed);
    service.enqueue(clip);
    QVERIFY(probed.wait(20000));
    const auto findings = probed.at(0).at(1).value<ProbeFindings>();
    // For 1.0 s, "%05.2f" gives "01.00", so the expected text is "00:00:01.00". This form fits
    // only clips under a minute.
    QCOMPARE(findings.duration, QStringLiteral("00:00:") + QString::asprintf("%05.2f", seconds));
    QCOMPARE(findings.videoSize, QStringLiteral(" 320x240"));
}

namespace {

// FakeWorker's log lines begin with '+' for a worker start, 'w' for a file handed to a worker and
// 'i' for a run of the encoder.
QStringList LogLines(const Fixture& f, QChar first)
{
    QStringList lines;
    for (const QString& line : f.log()) {
        if (line.startsWith(first))
            lines << line;
    }
    return lines;
}

} // namespace

void TestProbeService::workerProbesInOneProcess()
{
    Fixture f(2, FakeWorker);
    QStringList paths;
    for (int n = 1; n <= 4; ++n) {
        const QString side = QString::number(n * 100);
        paths << f.media(QString(QChar(u'a' + n - 1)) + QStringLiteral(".avi"),
                         QStringLiteral("report 00:00:0%1.00 %2x%2").arg(n).arg(side).toUtf8());
    }
    f.service->enqueue(paths);

    QVERIFY(f.drained->wait());
    QCOMPARE(f.delivered(), ABCD);
    // A single worker process handled all four files, even with two runs allowed, and the encoder
    // itself never ran.
    QCOMPARE(LogLines(f, u'+').size(), 1);
    QCOMPARE(LogLines(f, u'w').size(), 4);
    QCOMPARE(LogLines(f, u'i'), QStringList());
    // The text reads as ffmpeg's does; the worker's own lines add to it.
    const auto facts = f.probed->at(0).at(1).value<ProbeFindings>().facts;
    QVERIFY(facts.fromWorker);
    QCOMPARE(facts.streams.size(), 1);
    QCOMPARE(facts.streams.at(0).codec, QStringLiteral("mpeg4"));
    QCOMPARE(facts.streams.at(0).pixelFormat, QStringLiteral("yuv420p"));
    // The worker sends the profile escaped as "Simple%20Profile". The facts hold it decoded.
    QCOMPARE(facts.streams.at(0).profile, QStringLiteral("Simple Profile"));
    QCOMPARE(facts.streams.at(0).frameRateMode, QStringLiteral("vfr"));
}

void TestProbeService::workerLeavesUnknownKindsToTheEncoder()
{
    Fixture f(2, FakeWorker);
    // b.avi makes the worker answer "done unknown reader=hls", so only b is handed to a run of the
    // encoder.
    f.service->enqueue(QStringList{f.media(QStringLiteral("a.avi"), "report 00:00:01.00 100x100"),
                                   f.media(QStringLiteral("b.avi"), "viaffmpeg 00:00:02.00 200x200"),
                                   f.media(QStringLiteral("c.avi"), "report 00:00:03.00 300x300"),
                                   f.media(QStringLiteral("d.avi"), "report 00:00:04.00 400x400")});

    QVERIFY(f.drained->wait());
    QCOMPARE(f.delivered(), ABCD);
    QCOMPARE(LogLines(f, u'i'), QStringList{QStringLiteral("i b.avi")});
    // b's findings came from the encoder run, and queue order puts it at index 1.
    QVERIFY(!f.probed->at(1).at(1).value<ProbeFindings>().facts.fromWorker);
}

// The file the worker was on when it died or hung counts as unreadable
// and is not tried again; the files after it go to a new worker.
void TestProbeService::workerThatCrashesOrHangsIsReplaced_data()
{
    QTest::addColumn<QByteArray>("fragment");
    QTest::addRow("crash") << QByteArray("crash");
    QTest::addRow("hang") << QByteArray("hang");
}

void TestProbeService::workerThatCrashesOrHangsIsReplaced()
{
    QFETCH(QByteArray, fragment);
    Fixture f(2, FakeWorker);
    // The 1500 ms per-file limit is what ends the "hang" case, where the worker turns into a 30 s
    // sleep.
    f.service->setWorkerFileLimitMs(1500);
    f.service->enqueue(QStringList{f.media(QStringLiteral("a.avi"), "report 00:00:01.00 100x100"),
                                   f.media(QStringLiteral("bad.avi"), fragment),
                                   f.media(QStringLiteral("c.avi"), "report 00:00:03.00 300x300"),
                                   f.media(QStringLiteral("d.avi"), "report 00:00:04.00 400x400")});

    QVERIFY(f.drained->wait(20000));
    // bad.avi is delivered with empty findings and is not tried again. The two files after it are
    // still read.
    QCOMPARE(f.delivered(), (QStringList{ABCD.at(0), Delivery(QStringLiteral("bad.avi")), ABCD.at(2), ABCD.at(3)}));
    const QStringList workers = LogLines(f, u'+');
    // A second worker took over for c and d, and no encoder run was used as a fallback.
    QCOMPARE(workers.size(), 2);
    QCOMPARE(LogLines(f, u'i'), QStringList());
    // The first worker, whether it crashed or was killed after hanging, is gone and reaped.
    QTRY_VERIFY(!Exists(workers.first().section(u' ', 1, 1)));
}

void TestProbeService::workerThatCannotBeHad()
{
    Fixture f(2, FakeWorker);
    // With "noworker" present, the worker exits before its greeting. Every file then falls back to
    // its own encoder run, which gives four 'i' lines.
    f.dir.write(QStringLiteral("noworker"), QByteArray());
    f.service->enqueue(QStringList{f.media(QStringLiteral("a.avi"), "report 00:00:01.00 100x100"),
                                   f.media(QStringLiteral("b.avi"), "report 00:00:02.00 200x200"),
                                   f.media(QStringLiteral("c.avi"), "report 00:00:03.00 300x300"),
                                   f.media(QStringLiteral("d.avi"), "report 00:00:04.00 400x400")});

    QVERIFY(f.drained->wait());
    QCOMPARE(f.delivered(), ABCD);
    QCOMPARE(LogLines(f, u'i').size(), 4);
}

void TestProbeService::idleWorkerIsLetGo()
{
    Fixture f(2, FakeWorker);
    // After 200 ms with nothing to do, the worker is ended. workerProcessId then reads 0.
    f.service->setWorkerIdleMs(200);
    f.service->enqueue(f.media(QStringLiteral("a.avi"), "report 00:00:01.00 100x100"));
    QVERIFY(f.drained->wait());
    QCOMPARE(LogLines(f, u'+').size(), 1);
    const QString first = LogLines(f, u'+').first().section(u' ', 1, 1);
    QTRY_COMPARE(f.service->workerProcessId(), 0);
    QTRY_VERIFY(!Exists(first));

    // New work after the idle end starts a fresh worker, which gives a second '+' line. The spy
    // keeps both deliveries, a then b.
    f.service->enqueue(f.media(QStringLiteral("b.avi"), "report 00:00:02.00 200x200"));
    QVERIFY(f.drained->wait());
    QCOMPARE(f.delivered(), ABCD.mid(0, 2));
    QCOMPARE(LogLines(f, u'+').size(), 2);
}

// The real worker on real clips: what the probe reads is what ffmpeg's
// own probe reads, each stream's facts come with it, and a damaged or
// missing file is unreadable without holding up the files after it.
void TestProbeService::realWorker()
{
    QTemporaryDir folder;
    const QString rotated = folder.path() + QStringLiteral("/phone.mp4");
    const QString deep = folder.path() + QStringLiteral("/deep.mkv");
    // A line break inside the file name checks that such a path is probed like any other.
    const QString labelled = folder.path() + QStringLiteral("/labelled\nname.mkv");
    QVERIFY(TestMedia::MakeClip(rotated, 1.0, TestMedia::Kind::PhoneRotated));
    QVERIFY(TestMedia::MakeClip(deep, 1.0, TestMedia::Kind::H264TenBit));
    QProcess remux;
    // Copies the 10-bit clip and sets a language and title on its first audio stream, which are
    // read back at the end.
    remux.start(QStringLiteral("ffmpeg"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), deep, QStringLiteral("-c"),
                 QStringLiteral("copy"), QStringLiteral("-metadata:s:a:0"), QStringLiteral("language=fre"),
                 QStringLiteral("-metadata:s:a:0"), QStringLiteral("title=Director's words"), labelled});
    QVERIFY(remux.waitForFinished(60000) && remux.exitCode() == 0);
    const QString garbage = folder.path() + QStringLiteral("/garbage.avi");
    const QString truncated = folder.path() + QStringLiteral("/truncated.mp4");
    QFile file(garbage);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();
    QFile whole(rotated);
    QVERIFY(whole.open(QIODevice::ReadOnly));
    QFile cut(truncated);
    QVERIFY(cut.open(QIODevice::WriteOnly));
    cut.write(whole.read(200));
    cut.close();
    // Indices 0 garbage, 1 rotated, 2 truncated, 3 missing, 4 deep, 5 labelled. The unreadable
    // ones are 0, 2 and 3.
    const QStringList paths{garbage, rotated, truncated, folder.path() + QStringLiteral("/missing.avi"),
                            deep,    labelled};

    // Each mode gets its own service. The result of drained.wait is not checked; a timeout shows
    // up as a size mismatch at the next comparison.
    const auto probeAll = [&paths](bool worker) {
        ProbeService service(QStringLiteral(FW_ADAPTER_PATH));
        service.setWorkerEnabled(worker);
        QSignalSpy probed(&service, &ProbeService::probed);
        QSignalSpy drained(&service, &ProbeService::drained);
        service.enqueue(paths);
        drained.wait(60000);
        QList<ProbeFindings> found;
        for (const QList<QVariant>& signal : probed)
            found << signal.at(1).value<ProbeFindings>();
        return found;
    };
    const QList<ProbeFindings> byWorker = probeAll(true);
    const QList<ProbeFindings> byFfmpeg = probeAll(false);
    QCOMPARE(byWorker.size(), paths.size());
    QCOMPARE(byFfmpeg.size(), paths.size());
    // For each file, worker and encoder must agree on the duration, the size and the number of
    // streams.
    for (int i = 0; i < paths.size(); ++i) {
        QCOMPARE(byWorker.at(i).duration, byFfmpeg.at(i).duration);
        QCOMPARE(byWorker.at(i).videoSize, byFfmpeg.at(i).videoSize);
        QCOMPARE(byWorker.at(i).facts.streams.size(), byFfmpeg.at(i).facts.streams.size());
    }
    for (const int unreadable : {0, 2, 3}) {
        QCOMPARE(byWorker.at(unreadable).duration, QString());
        QVERIFY(!byWorker.at(unreadable).facts.fromWorker);
    }

    const ProbeFacts phone = byWorker.at(1).facts;
    QVERIFY(phone.fromWorker);
    QCOMPARE(phone.formatName, QStringLiteral("mov,mp4,m4a,3gp,3g2,mj2"));
    QVERIFY(qAbs(phone.durationSeconds - 1.0) < 0.1);
    const ProbeStream& picture = phone.streams.at(0);
    QCOMPARE(picture.codec, QStringLiteral("h264"));
    QVERIFY(!picture.profile.isEmpty());
    QCOMPARE(picture.width, 320);
    QCOMPARE(picture.height, 180);
    // Only the size of the rotation is fixed, because its sign can be either way.
    QCOMPARE(qAbs(picture.rotation), 90.0);
    QCOMPARE(picture.frameRateMode, QStringLiteral("cfr"));
    QCOMPARE(picture.fps, 30.0);
    QVERIFY(picture.durationSeconds > 0.9);
    const ProbeStream& sound = phone.streams.at(1);
    QCOMPARE(sound.codec, QStringLiteral("aac"));
    QCOMPARE(sound.channels, 2);
    QVERIFY(sound.sampleRate > 0);
    QVERIFY(sound.bitRate > 0);

    // Index 5 is the remuxed copy: it keeps the 10-bit video and carries the audio labels set
    // above.
    const ProbeFacts tenBit = byWorker.at(5).facts;
    QCOMPARE(tenBit.streams.at(0).bitDepth, 10);
    QCOMPARE(tenBit.streams.at(0).pixelFormat, QStringLiteral("yuv420p10le"));
    QCOMPARE(tenBit.streams.at(1).language, QStringLiteral("fre"));
    QCOMPARE(tenBit.streams.at(1).title, QStringLiteral("Director's words"));
}

QTEST_MAIN(TestProbeService)
#include "tst_probeservice.moc"
