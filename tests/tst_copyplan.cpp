// A batch that copies what already fits, through the real adapter and
// ffmpeg on clips made for the test: the copy keeps every track and the
// length, a batch without the preference converts as it always did, and a
// copy ffmpeg refuses is converted after all, with the reason in the log.
#include "ProgramDir.h"
#include "TestMedia.h"
#include "core/conversion/BatchEngine.h"
#include "core/conversion/EncoderLog.h"
#include "core/conversion/ProbeParse.h"
#include "core/conversion/ProbedTask.h"
#include "core/tasks/TaskQueue.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

#include <optional>

namespace {

// The shipped H.264 + AAC MP4 profile with "Auto" sound.
const QString H264 = QStringLiteral(" -c:v libx264 -pix_fmt yuv420p -vf "
                                    "scale=trunc(iw/2)*2:trunc(ih/2)*2,yadif=deint=interlaced -c:a aac -preset medium "
                                    "-g 250 -movflags +faststart");

int TrackCount(const QString& path)
{
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                 QStringLiteral("stream=index"), QStringLiteral("-of"), QStringLiteral("csv=p=0"), path});
    probe.waitForFinished(30000);
    return int(QString::fromUtf8(probe.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts).size());
}

// A batch of one file into a folder of its own, with the real adapter.
struct Rig {
    ProgramDir dir;
    QString output = dir.path() + QStringLiteral("out/");
    TaskQueue queue;
    BatchEngine engine;
    QList<QStringList> launches;
    QStringList planned;
    std::optional<BatchOutcome> outcome;

    Rig()
    {
        dir.installAdapter();
        QDir().mkpath(output);
        KeepEncoderLogs(engine, queue);
        QObject::connect(&engine, &BatchEngine::statusChanged, &queue, &TaskQueue::setStatus);
        QObject::connect(&engine, &BatchEngine::encoderStarting,
                         [this](int, const QString&, const QStringList& arguments) { launches << arguments; });
        QObject::connect(&engine, &BatchEngine::taskPlanned,
                         [this](int, PlanAction, const QString& reason) { planned << reason; });
        QObject::connect(&engine, &BatchEngine::batchFinished, [this](const BatchOutcome& ended) { outcome = ended; });
    }

    BatchPlan plan(const QString& input, bool copyWhenFits)
    {
        ProbeFindings findings;
        findings.duration = QStringLiteral("00:00:02.00");
        queue.append(TaskFromProbe(input, findings, QStringLiteral(".mp4")));
        BatchPlan plan;
        plan.tasks = queue.tasks();
        plan.encoderPath = dir.encoderPath();
        plan.options = H264;
        plan.outputFolder = output;
        plan.profileExt = QStringLiteral(".mp4");
        plan.choosesByInput = true;
        plan.planPreferences.copyWhenFits = copyWhenFits;
        return plan;
    }

    QString log() const { return EncoderLogText(queue.log(0)); }
};

} // namespace

class TestCopyPlan : public QObject
{
    Q_OBJECT

private slots:
    void copiesWhatFits_data();
    void copiesWhatFits();
    void refusedCopyConverts();
    void rowRemovedWhileCopying();
};

void TestCopyPlan::copiesWhatFits_data()
{
    QTest::addColumn<bool>("copyWhenFits");
    QTest::addRow("copied") << true;
    QTest::addRow("without the preference, converted") << false;
}

void TestCopyPlan::copiesWhatFits()
{
    QFETCH(bool, copyWhenFits);
    Rig rig;
    const QString input = rig.dir.path() + QStringLiteral("clip.mp4");
    QVERIFY(TestMedia::MakeClip(input, 2, TestMedia::Kind::H264Mp4Bt709));
    QVERIFY(rig.engine.start(rig.plan(input, copyWhenFits)));
    QTRY_VERIFY_WITH_TIMEOUT(rig.outcome.has_value(), 120000);
    QCOMPARE(rig.outcome->failedCount, 0);
    QCOMPARE(rig.queue.at(0).Status, QStringLiteral("Complete"));

    QCOMPARE(rig.launches.size(), 1);
    const QStringList& arguments = rig.launches.first();
    const bool copied = arguments.join(u' ').contains(QStringLiteral("-map 0 -c copy"));
    QVERIFY2(copied == copyWhenFits, qPrintable(arguments.join(u' ')));
    const QString output = rig.output + QStringLiteral("clip.mp4");
    QCOMPARE(TrackCount(output), 2);
    QVERIFY(qAbs(TestMedia::ProbeDuration(output) - TestMedia::ProbeDuration(input)) <= 0.1);
    if (copyWhenFits) {
        QCOMPARE(rig.planned, QStringList{"Copy: H.264 320x240 and AAC already fit the profile"});
        QVERIFY2(rig.log().contains(QStringLiteral("Plan: Copy: H.264 320x240 and AAC already fit the profile")),
                 qPrintable(rig.log()));
    } else {
        QVERIFY(rig.planned.isEmpty());
        QVERIFY2(!rig.log().contains(QStringLiteral("Plan:")), qPrintable(rig.log()));
    }
}

// The probe said AAC, but the file holds 24-bit PCM, which an MP4 cannot
// take as it is: ffmpeg refuses the copy, and the file is converted.
void TestCopyPlan::refusedCopyConverts()
{
    Rig rig;
    const QString input = rig.dir.path() + QStringLiteral("clip.mov");
    QVERIFY(TestMedia::MakeClip(input, 2, TestMedia::Kind::HiResPcmMov));
    BatchPlan plan = rig.plan(input, true);
    plan.knownFacts.insert(
        input, ParseProbeFacts("from 'x':\n  Duration: 00:00:02.00, start: 0.000000, bitrate: 900 kb/s\n"
                               "  Stream #0:0: Video: h264 (High), yuv420p(progressive), 320x240, 25 fps, 25 tbr\n"
                               "  Stream #0:1: Audio: aac (LC), 48000 Hz, stereo, fltp, 128 kb/s\n",
                               QStringLiteral("x")));
    QVERIFY(rig.engine.start(plan));
    QTRY_VERIFY_WITH_TIMEOUT(rig.outcome.has_value(), 120000);
    QCOMPARE(rig.outcome->failedCount, 0);
    QCOMPARE(rig.queue.at(0).Status, QStringLiteral("Complete"));
    QCOMPARE(rig.launches.size(), 2);
    QVERIFY(rig.launches.at(0).contains(QStringLiteral("copy")));
    QVERIFY(!rig.launches.at(1).contains(QStringLiteral("-c")));
    QVERIFY2(rig.log().contains(QStringLiteral(
                 "Not copied: the encoder refused the copy (exit code 1); the file is converted instead.")),
             qPrintable(rig.log()));
    QCOMPARE(rig.planned.last(), QStringLiteral("Convert: not copied, the encoder refused the copy (exit code 1)"));
    const QString output = rig.output + QStringLiteral("clip.mp4");
    QCOMPARE(TestMedia::ProbeCodec(output, QStringLiteral("audio")), QStringLiteral("aac"));
    QCOMPARE(TrackCount(output), 2);
}

// A copy whose row goes while it runs is still checked when it ends, from
// the task as it started, and the batch ends without it.
void TestCopyPlan::rowRemovedWhileCopying()
{
    Rig rig;
    const QString input = rig.dir.path() + QStringLiteral("clip.mp4");
    QVERIFY(TestMedia::MakeClip(input, 2, TestMedia::Kind::H264Mp4Bt709));
    QObject::connect(
        &rig.engine, &BatchEngine::encoderStarting, &rig.engine, [&rig] { rig.engine.removeTask(0); },
        Qt::QueuedConnection);
    QVERIFY(rig.engine.start(rig.plan(input, true)));
    QTRY_VERIFY_WITH_TIMEOUT(rig.outcome.has_value(), 120000);
    QCOMPARE(rig.launches.size(), 1);
    QVERIFY(rig.launches.first().join(u' ').contains(QStringLiteral("-map 0 -c copy")));
    QCOMPARE(rig.outcome->failedCount, 0);
}

QTEST_GUILESS_MAIN(TestCopyPlan)
#include "tst_copyplan.moc"
