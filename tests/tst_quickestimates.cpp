// The window's quick tries before Start, through the real adapter and
// ffmpeg on clips made here: a try no longer wanted never reports, one
// measured is not run again, and no sample is left behind.
#include "ProgramDir.h"
#include "TestMedia.h"

#include "core/conversion/PlanEstimate.h"
#include "core/conversion/ProbedTask.h"
#include "core/tasks/TimeText.h"
#include "gui/window/QuickEstimates.h"

#include <QDir>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The try that a constant quality of CRF 30 asks for the clip at `path`.
QuickEstimates::Try TryOf(const QString& path, const QString& outputFolder)
{
    ProbeFindings findings;
    findings.duration = SecondsToTimeText(2);
    findings.facts.durationSeconds = 2;
    const ltvItemData task = TaskFromProbe(path, findings, QStringLiteral(".mp4"));
    QuickEstimates::Try one;
    const QStringList switches{QStringLiteral("-c:v"),      QStringLiteral("libx264"), QStringLiteral("-preset"),
                               QStringLiteral("ultrafast"), QStringLiteral("-crf"),    QStringLiteral("30")};
    if (SampleNeedOf(switches, task, findings.facts, &one.setup) != SampleNeed::OneTry)
        return {};
    one.setup.output = outputFolder + QFileInfo(path).completeBaseName() + QStringLiteral(".mp4");
    one.key = QuickEstimates::KeyOf(one.setup, QFileInfo(path).size(), QString());
    return one;
}

} // namespace

class TestQuickEstimates : public QObject
{
    Q_OBJECT

private slots:
    void onlyWhatIsStillWantedIsMeasured();
};

void TestQuickEstimates::onlyWhatIsStillWantedIsMeasured()
{
    ProgramDir dir;
    QVERIFY(dir.installAdapter());
    const QString output = dir.path() + QStringLiteral("out/");
    QVERIFY(QDir().mkpath(output));
    const QString first = dir.path() + QStringLiteral("first.avi");
    const QString second = dir.path() + QStringLiteral("second.avi");
    QVERIFY(TestMedia::MakeClip(first, 2));
    QVERIFY(TestMedia::MakeClip(second, 2));
    const QuickEstimates::Try a = TryOf(first, output);
    const QuickEstimates::Try b = TryOf(second, output);
    QVERIFY(!a.key.isEmpty() && !b.key.isEmpty() && a.key != b.key);

    QuickEstimates quick(dir.encoderPath());
    QSignalSpy measured(&quick, &QuickEstimates::measuredOne);
    quick.measureOnly({a, b});
    // The list changed at once: the first file went.
    quick.measureOnly({b});
    QTRY_COMPARE_WITH_TIMEOUT(measured.size(), 1, 60000);
    QCOMPARE(measured.first().first().toString(), b.key);
    QVERIFY(!quick.measured(a.key).has_value());
    const auto found = quick.measured(b.key);
    QVERIFY(found.has_value() && found->has_value());
    QVERIFY((*found)->bytes > 0 && (*found)->seconds > 0);

    // Asked again, as the list is shown again: nothing runs.
    quick.measureOnly({b});
    QTest::qWait(500);
    QCOMPARE(measured.size(), 1);
    QTRY_COMPARE(QDir(output).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());

    // Paused (Start) while a try runs: it ends, and its samples go with it.
    quick.measureOnly({a});
    QTest::qWait(100);
    quick.pause();
    QTest::qWait(1000);
    QCOMPARE(measured.size(), 1);
    QVERIFY(!quick.measured(a.key).has_value());
    QTRY_COMPARE(QDir(output).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

QTEST_MAIN(TestQuickEstimates)
#include "tst_quickestimates.moc"
