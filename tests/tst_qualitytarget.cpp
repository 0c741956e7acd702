// A quality target end to end, through the real adapter and ffmpeg on
// clips made here: the search runs before the conversion and says each try
// in the task's log, the conversion takes the value found, and the samples
// it cut are gone however the run ends.
#include "ProgramDir.h"
#include "ShippedProfile.h"
#include "TestMedia.h"

#include "core/conversion/BatchEngine.h"
#include "core/conversion/ProbedTask.h"
#include "core/conversion/QualitySampler.h"
#include "core/profiles/EditedProfile.h"
#include "core/profiles/OptionSynthesis.h"
#include "core/tasks/TaskRecord.h"
#include "core/tasks/TimeText.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The shipped H.264 profile's switches with "Quality" at "Target".
QString TargetOptions()
{
    return SwitchesWith(QStringLiteral(FW_SOURCE_DIR "/resources/profiles/MP4 Video (H.264 + AAC).apf"),
                        {{QStringLiteral("Quality"), QStringLiteral("Target")},
                         {QStringLiteral("Encoding Speed"), QStringLiteral("Ultrafast")}});
}

// The first living child of this process named `name` whose command line
// holds `mark`, or -1. The adapter's probe worker, which serves the batch's
// probes for as long as it lasts, is no run of a task and is passed over.
qint64 ChildNamed(const QByteArray& name, const QByteArray& mark = QByteArray())
{
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 2 || fields.at(1).toLongLong() != getpid() || fields.at(0) == "Z" ||
            !text.contains('(' + name + ')'))
            continue;
        QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!commandLine.open(QIODevice::ReadOnly))
            continue;
        const QByteArray arguments = commandLine.readAll();
        if (!arguments.contains("--probe-worker") && arguments.contains(mark))
            return pid;
    }
    return -1;
}

struct Rig {
    ProgramDir dir;
    BatchEngine engine;
    QString log;
    QStringList arguments;
    QStringList statuses;
    std::optional<BatchOutcome> outcome;

    Rig()
    {
        dir.installAdapter();
        QDir().mkpath(out());
        QObject::connect(&engine, &BatchEngine::encoderOutput, &engine,
                         [this](int, const QByteArray& chunk) { log += QString::fromUtf8(chunk); });
        QObject::connect(&engine, &BatchEngine::encoderStarting, &engine,
                         [this](int, const QString&, const QStringList& args) { arguments = args; });
        QObject::connect(&engine, &BatchEngine::statusChanged, &engine,
                         [this](int, TaskStatus status) { statuses << TaskStatusText(status); });
        QObject::connect(&engine, &BatchEngine::batchFinished, &engine,
                         [this](const BatchOutcome& end) { outcome = end; });
    }
    Q_DISABLE_COPY_MOVE(Rig)

    QString out() const { return dir.path() + QStringLiteral("out"); }
    QStringList left() const { return QDir(out()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot); }
    // A sample cut is there, finished (the adapter's unfinished files start
    // with one more dot).
    bool sampling() const
    {
        const QStringList files = left();
        return std::any_of(files.cbegin(), files.cend(), [](const QString& name) {
            return name.startsWith(QStringLiteral(".long.partial-")) && name.contains(QStringLiteral("-sample"));
        });
    }

    bool start(const QString& input, double seconds)
    {
        BatchPlan plan;
        plan.tasks = {ProbedMp4Task(input, seconds)};
        plan.encoderPath = dir.encoderPath();
        plan.outputFolder = out();
        plan.profileExt = QStringLiteral(".mp4");
        plan.options = TargetOptions();
        plan.choosesByInput = true;
        return engine.start(plan);
    }
};

} // namespace

class TestQualityTarget : public QObject
{
    Q_OBJECT

private slots:
    void targetYieldsACrf();
    void samplesGoWhateverEndsTheRun_data();
    void samplesGoWhateverEndsTheRun();
    void sampleNamesAreNeverWrittenThrough_data();
    void sampleNamesAreNeverWrittenThrough();
};

void TestQualityTarget::targetYieldsACrf()
{
    Rig rig;
    const QString input = rig.dir.path() + QStringLiteral("short.mp4");
    QVERIFY(TestMedia::MakeClip(input, 4, TestMedia::Kind::VideoOnly));
    QVERIFY(rig.start(input, 4));
    QTRY_VERIFY_WITH_TIMEOUT(rig.outcome.has_value(), 120000);
    QCOMPARE(rig.statuses.last(), QStringLiteral("Complete"));

    // Each try in the log, then the choice, then the conversion at that value.
    static const QRegularExpression tryLine(
        QStringLiteral(R"(Quality: CRF (\d+(?:\.\d+)?) scores SSIM 0\.\d{4} on 1 sample \()"));
    QVERIFY2(tryLine.match(rig.log).hasMatch(), qPrintable(rig.log));
    static const QRegularExpression choice(
        QStringLiteral(R"(Quality: converting with CRF (\d+(?:\.\d+)?) after \d tr)"));
    const QRegularExpressionMatch chosen = choice.match(rig.log);
    QVERIFY2(chosen.hasMatch(), qPrintable(rig.log));
    QVERIFY(rig.log.indexOf(tryLine) < chosen.capturedStart());
    const qsizetype crf = rig.arguments.indexOf(QStringLiteral("-crf"));
    QVERIFY(crf > 0);
    QCOMPARE(rig.arguments.at(crf + 1), chosen.captured(1));
    QVERIFY(!rig.arguments.contains(QStringLiteral("{target}")));
    QVERIFY(!rig.arguments.contains(QStringLiteral("-target-quality")));

    // The estimate is there, and the real size beside it.
    const std::optional<TaskEstimate> estimate = rig.engine.estimateOf(0);
    QVERIFY(estimate && estimate->bytes > 0 && estimate->seconds > 0);
    QVERIFY2(rig.log.contains(QStringLiteral("Output size: ")), qPrintable(rig.log));
    QCOMPARE(rig.left(), QStringList{QStringLiteral("short.mp4")});
}

void TestQualityTarget::samplesGoWhateverEndsTheRun_data()
{
    QTest::addColumn<QString>("end");
    QTest::newRow("stop") << "stop";
    QTest::newRow("pause then stop") << "pause";
    QTest::newRow("adapter killed") << "kill";
}

void TestQualityTarget::samplesGoWhateverEndsTheRun()
{
    QFETCH(QString, end);
    Rig rig;
    const QString input = rig.dir.path() + QStringLiteral("long.mp4");
    QVERIFY(TestMedia::MakeClip(input, 30, TestMedia::Kind::VideoOnly));
    QVERIFY(rig.start(input, 30));
    if (end != QStringLiteral("kill"))
        QTRY_VERIFY_WITH_TIMEOUT(rig.sampling(), 30000);
    if (end == QStringLiteral("stop")) {
        rig.engine.stop();
    } else if (end == QStringLiteral("pause")) {
        // Between two sample runs there is nothing to hold for a moment.
        bool paused = false;
        QTRY_VERIFY(paused || (paused = rig.engine.pause()));
        rig.engine.stop();
    } else {
        // The search's runs come and go within a second each, so whether
        // one is there flickers: QTRY's second look could miss it. Look
        // until one of them is killed.
        bool killed = false;
        QElapsedTimer waited;
        waited.start();
        while (!killed && waited.elapsed() < 30000) {
            // A run of the search works on a sample; the conversion's does not.
            const qint64 adapter = ChildNamed("wmaspi.dll", "-sample");
            killed = adapter > 0 && ::kill(pid_t(adapter), SIGKILL) == 0;
            if (!killed)
                QTest::qWait(10);
        }
        QVERIFY(killed);
    }
    QTRY_VERIFY_WITH_TIMEOUT(rig.outcome.has_value(), 120000);
    QTRY_VERIFY(!rig.engine.isBusy());
    if (end == QStringLiteral("kill")) {
        // The search is over without that run; the file converts all the same.
        QVERIFY2(rig.log.contains(QStringLiteral("Quality: the search stopped")), qPrintable(rig.log));
        QVERIFY2(rig.left() == QStringList{QStringLiteral("long.mp4")}, qPrintable(rig.left().join(u',') + rig.log));
    } else {
        QCOMPARE(rig.statuses.last(), QStringLiteral("Stop"));
        QVERIFY2(rig.left().isEmpty(), qPrintable(rig.left().join(u',')));
    }
}

// The search's files are made as the partial output is: by the adapter,
// created anew beside their name and put in place by renaming, never by
// opening what already holds the name. A link or a pipe planted at the name
// of the samples' cut or of an encoded try (which is known in advance: the
// output's, the program's process id and the run's number) is never
// followed nor written through: a link to a regular file may be replaced,
// anything else is left as it is and the search gives up, and the file
// converts all the same. Nothing waits on a pipe.
void TestQualityTarget::sampleNamesAreNeverWrittenThrough_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("holder");

    for (const char* place : {"cut", "try"}) {
        QTest::addRow("link to the user's file at the %s", place) << place << "outside";
        QTest::addRow("link to nothing at the %s", place) << place << "dangling";
        QTest::addRow("pipe at the %s", place) << place << "fifo";
    }
}

void TestQualityTarget::sampleNamesAreNeverWrittenThrough()
{
    QFETCH(QString, place);
    QFETCH(QString, holder);
    Rig rig;
    const QString input = rig.dir.path() + QStringLiteral("short.mp4");
    QVERIFY(TestMedia::MakeClip(input, 4, TestMedia::Kind::VideoOnly));
    // The engine's first run is numbered 1.
    const QString output = rig.out() + QStringLiteral("/short.mp4");
    const QString tag = QStringLiteral("%1-1").arg(QCoreApplication::applicationPid());
    const QString name = place == QStringLiteral("cut") ? SampleCutPath(output, tag) : SampleTryPath(output, tag);
    const QString elsewhere = rig.dir.path() + QStringLiteral("elsewhere/");
    QVERIFY(QDir().mkpath(elsewhere));
    const QString users = elsewhere + QStringLiteral("mine.mkv");
    const QString nowhere = elsewhere + QStringLiteral("nothing.mkv");
    const QByteArray kept("the user's own file");
    QFile file(users);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(kept) == kept.size());
    file.close();
    if (holder == QStringLiteral("outside"))
        QVERIFY(QFile::link(users, name));
    else if (holder == QStringLiteral("dangling"))
        QVERIFY(QFile::link(nowhere, name));
    else
        QCOMPARE(::mkfifo(QFile::encodeName(name).constData(), 0600), 0);

    QVERIFY(rig.start(input, 4));
    QTRY_VERIFY_WITH_TIMEOUT(rig.outcome.has_value(), 120000);
    QCOMPARE(rig.statuses.last(), QStringLiteral("Complete"));
    QVERIFY(TestMedia::ProbeCodec(output, QStringLiteral("video")) == QStringLiteral("h264"));
    // Only a link to a regular file lets the search go on.
    QVERIFY2(rig.log.contains(QStringLiteral("Quality: the search stopped")) != (holder == QStringLiteral("outside")),
             qPrintable(rig.log));
    QFile read(users);
    QVERIFY(read.open(QIODevice::ReadOnly));
    QCOMPARE(read.readAll(), kept);
    QVERIFY(!QFileInfo::exists(nowhere));
    QCOMPARE(QDir(elsewhere).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("mine.mkv")});
    // The name holds what was planted, or nothing (a link to a regular file
    // replaced by the cut, which went with the search); no file of ours is
    // left behind, in its place or beside it.
    struct stat here {
    };
    if (::lstat(QFile::encodeName(name).constData(), &here) == 0) {
        QVERIFY(holder == QStringLiteral("fifo") ? S_ISFIFO(here.st_mode) : S_ISLNK(here.st_mode));
        if (holder != QStringLiteral("fifo"))
            QCOMPARE(QFileInfo(name).symLinkTarget(), holder == QStringLiteral("outside") ? users : nowhere);
    } else {
        QVERIFY2(holder == QStringLiteral("outside") && place == QStringLiteral("cut"), qPrintable(rig.log));
    }
    QStringList left = rig.left();
    left.removeAll(QFileInfo(name).fileName());
    QCOMPARE(left, QStringList{QStringLiteral("short.mp4")});
}

QTEST_GUILESS_MAIN(TestQualityTarget)
#include "tst_qualitytarget.moc"
