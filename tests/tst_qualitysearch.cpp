// The quality target's parts that run nothing: the search for the CRF over
// a stand-in scorer, where the samples are cut, what the switches ask for,
// the size estimates, and the profile rows that cannot both apply.
#include "core/conversion/EncoderCommand.h"
#include "core/conversion/QualitySampler.h"
#include "core/conversion/QualitySearch.h"
#include "core/conversion/SizeEstimate.h"
#include "core/profiles/EditedProfile.h"
#include "core/profiles/OptionSynthesis.h"

#include <QtTest>

#include <cmath>
#include <functional>

namespace {

using Scorer = std::function<double(double crf)>;

// A curve as real encoders give it: nearly flat at high quality, falling
// faster as the CRF rises.
double Curve(double crf)
{
    return 1.0 - 0.00012 * std::pow(crf, 1.6);
}

// The highest CRF on the scale's grid whose score meets the target, looked
// at one value after another: the answer the search must find on a curve
// without noise.
double BestMeeting(const Scorer& score, const CrfScale& scale, double target)
{
    double best = -1;
    for (double crf = scale.lowest; crf <= scale.highest; crf += scale.step) {
        if (score(crf) >= target)
            best = crf;
    }
    return best;
}

QualityChoice RunSearch(const Scorer& score, const CrfScale& scale, double target, double start, int* tries)
{
    QualitySearch search(scale, target, start);
    while (const std::optional<double> crf = search.next())
        search.add({*crf, score(*crf), 1000, 2, 0.5});
    *tries = int(search.tries().size());
    return search.choice();
}

QString Profile(const QString& name)
{
    return QStringLiteral(FW_SOURCE_DIR "/resources/profiles/") + name;
}

} // namespace

Q_DECLARE_METATYPE(Scorer)

class TestQualitySearch : public QObject
{
    Q_OBJECT

private slots:
    void search_data();
    void search();
    void startFromALikeFile();
    void guessFromDetail();
    void samplerRuns_data();
    void samplerRuns();
    void sampleCuts_data();
    void sampleCuts();
    void targetRequest_data();
    void targetRequest();
    void estimates();
    void qualityRowSetsBitRateAside_data();
    void qualityRowSetsBitRateAside();
};

void TestQualitySearch::search_data()
{
    QTest::addColumn<QString>("encoder");
    QTest::addColumn<Scorer>("score");
    QTest::addColumn<double>("target");
    // -1: the highest CRF that meets the target on the curve itself.
    QTest::addColumn<double>("expected");
    QTest::addColumn<bool>("met");
    QTest::addColumn<bool>("outOfReach");

    const QString x264 = QStringLiteral("libx264");
    const Scorer curve = Curve;
    QTest::newRow("monotone, 0.96") << x264 << curve << 0.96 << -1.0 << true << false;
    QTest::newRow("monotone, 0.98") << x264 << curve << 0.98 << -1.0 << true << false;
    QTest::newRow("monotone, 0.94") << x264 << curve << 0.94 << -1.0 << true << false;
    // A still picture: every value scores the same, far above the target.
    QTest::newRow("flat above") << x264 << Scorer([](double) { return 0.995; }) << 0.96 << 51.0 << true << true;
    // Noise beyond anything the CRF does: nothing reaches the target.
    QTest::newRow("flat below") << x264 << Scorer([](double crf) { return 0.90 - 0.0001 * crf; }) << 0.96 << 10.0
                                << false << true;
    QTest::newRow("out of reach below") << x264 << Scorer([](double crf) { return 0.95 - 0.002 * crf; }) << 0.98 << 10.0
                                        << false << true;
    QTest::newRow("out of reach above") << x264 << Scorer([](double crf) { return 0.999 - 0.0005 * crf; }) << 0.94
                                        << 51.0 << true << true;
    // The distortion growing by a tenth a step, as x264's does near the
    // usual targets, and by a fifth.
    QTest::newRow("exponential") << x264 << Scorer([](double crf) { return 1 - 0.0008 * std::exp(0.1 * crf); }) << 0.96
                                 << -1.0 << true << false;
    QTest::newRow("steep") << x264 << Scorer([](double crf) { return 1 - 0.00002 * std::exp(0.2 * crf); }) << 0.95
                           << -1.0 << true << false;
    // Short samples score a little off the curve, up and down.
    QTest::newRow("noisy") << x264 << Scorer([](double crf) { return Curve(crf) + 0.0015 * std::sin(crf * 2.7); })
                           << 0.96 << -2.0 << true << false;
    // The target between two whole values, 31 scoring well above it (by
    // more than CloseEnough) and 32 below, each step moving SSIM by 0.009
    // there: x264 takes the half between them, VP9 only whole values.
    const Scorer between = [](double crf) { return 1 - 0.04 * std::exp(0.25 * (crf - 31.6)); };
    QTest::newRow("between whole values, x264") << x264 << between << 0.96 << 31.5 << true << false;
    QTest::newRow("between whole values, VP9")
        << QStringLiteral("libvpx-vp9") << between << 0.96 << 31.0 << true << false;
}

void TestQualitySearch::search()
{
    QFETCH(QString, encoder);
    QFETCH(Scorer, score);
    QFETCH(double, target);
    QFETCH(double, expected);
    QFETCH(bool, met);
    QFETCH(bool, outOfReach);
    const CrfScale scale = *CrfScaleOf(encoder);
    int tries = 0;
    const QualityChoice choice =
        RunSearch(score, scale, target, QualitySearch::GuessStart(scale, QualityMetric::Ssim, target), &tries);
    QCOMPARE(choice.met, met);
    QCOMPARE(choice.outOfReach, outOfReach);
    QVERIFY2(tries <= 5, qPrintable(QString::number(tries)));
    QVERIFY(!choice.reason.isEmpty());
    if (expected == -1 && choice.crf != BestMeeting(score, scale, target)) {
        // A try that meets the target by a hair ends the search: the value
        // just above it would miss, or save next to nothing.
        const double distortion = (target > 1 ? 100 : 1) - score(choice.crf);
        QVERIFY(score(choice.crf) >= target);
        QVERIFY2(distortion >= (1 - QualitySearch::CloseEnough) * (1 - target),
                 qPrintable(QStringLiteral("CRF %1 scores %2").arg(choice.crf).arg(score(choice.crf))));
    } else if (expected == -2) {
        // Noise may hide the last step, never pick a value that misses.
        QVERIFY(score(choice.crf) >= target);
        QVERIFY(std::abs(choice.crf - BestMeeting(Curve, scale, target)) <= 2);
    } else {
        QCOMPARE(choice.crf, expected == -1 ? BestMeeting(score, scale, target) : expected);
        if (expected == -1)
            QVERIFY2(tries <= 4, qPrintable(QString::number(tries)));
    }
    QVERIFY(choice.at && choice.at->crf == choice.crf);
}

// The value found for the file before is where the search starts: files
// that look alike need one or two tries.
void TestQualitySearch::startFromALikeFile()
{
    const CrfScale scale = *CrfScaleOf(QStringLiteral("libx264"));
    const double best = BestMeeting(Curve, scale, 0.96);
    for (const double start : {best, best + 1, best - 3}) {
        int tries = 0;
        const double crf = RunSearch(Curve, scale, 0.96, start, &tries).crf;
        // The best value, or one that meets the target by a hair.
        QVERIFY2(crf == best || (Curve(crf) >= 0.96 && 1 - Curve(crf) >= (1 - QualitySearch::CloseEnough) * 0.04),
                 qPrintable(QStringLiteral("CRF %1 from %2").arg(crf).arg(start)));
        // Where the start meets the target by a hair, it is the only try.
        QVERIFY2(tries <= (start == best ? 1 : 2),
                 qPrintable(QStringLiteral("%1 tries from %2").arg(tries).arg(start)));
    }
}

// The first value for a file nothing is known of comes from the detail of
// its samples coded without loss: a still picture starts at the top of the
// scale, grain far down it, a higher target lower.
void TestQualitySearch::guessFromDetail()
{
    const CrfScale x264 = *CrfScaleOf(QStringLiteral("libx264"));
    const auto guess = [&](double target, double bits) {
        return QualitySearch::GuessFromDetail(x264, QualityMetric::Ssim, target, bits);
    };
    QCOMPARE(guess(0.96, 0.03), x264.highest);
    QVERIFY(guess(0.96, 8) <= 24);
    int before = x264.highest + 1;
    for (const double bits : {0.05, 0.2, 0.5, 1.0, 3.0, 8.0}) {
        QVERIFY2(guess(0.96, bits) < before || guess(0.96, bits) == x264.highest, qPrintable(QString::number(bits)));
        before = guess(0.96, bits);
        QVERIFY(guess(0.98, bits) < guess(0.94, bits) || guess(0.94, bits) == x264.lowest);
    }
    // Nothing said: the guess from the target alone.
    QCOMPARE(guess(0.96, 0), QualitySearch::GuessStart(x264, QualityMetric::Ssim, 0.96));
    QVERIFY(QualitySearch::GuessFromDetail(x264, QualityMetric::Vmaf, 90, 0.5) == guess(0.96, 0.5));
}

// The runs a search asks for: the stretches read in one run, the first
// value from their detail as that run's x264 told it, and each try with a
// keyframe at each stretch's start.
void TestQualitySearch::samplerRuns_data()
{
    QTest::addColumn<QString>("encoder");
    QTest::addColumn<double>("length");
    QTest::addColumn<int>("stretches");
    QTest::addColumn<QByteArray>("cutSaid");
    QTest::addColumn<double>("bitsPerPixel");

    // 100 frames of 854x480 in 2 MB: about half a bit a pixel.
    const QByteArray lossless = "Stream #0:0: Video: h264, yuv420p(progressive), 854x480 [SAR 1:1 DAR 427:240], "
                                "q=2-31, 25 fps\n"
                                "[libx264 @ 0x1] frame I:1     Avg QP: 0.00  size: 47257\n"
                                "[libx264 @ 0x1] frame P:99    Avg QP: 0.00  size: 20000\n";
    const double bits = (47257 + 99 * 20000.0) * 8 / 100 / (854 * 480);
    QTest::newRow("a minute") << "libx264" << 60.0 << 2 << lossless << bits;
    // x265 does not say its keyframes as x264 does: none are forced.
    QTest::newRow("a minute, x265") << "libx265" << 60.0 << 2 << lossless << bits;
    QTest::newRow("short, nothing said") << "libx264" << 8.0 << 1 << QByteArray("no stats\n") << 0.0;
}

void TestQualitySearch::samplerRuns()
{
    QFETCH(QString, encoder);
    QFETCH(double, length);
    QFETCH(int, stretches);
    QFETCH(QByteArray, cutSaid);
    QFETCH(double, bitsPerPixel);
    SamplerSetup setup;
    setup.encoderPath = QStringLiteral("/nowhere/wmaspi.dll");
    setup.input = QStringLiteral("/in/clip.mp4");
    setup.clipLength = length;
    setup.output = QStringLiteral("/out/clip.mp4");
    setup.tag = QStringLiteral("1-1");
    setup.arguments = SplitCommandLine(QStringLiteral(" -c:v %1 -crf {target} -preset superfast").arg(encoder));
    setup.target = 0.96;
    setup.scale = *CrfScaleOf(encoder);
    QualitySampler sampler(setup);
    std::optional<QStringList> run = sampler.next();
    if (run && run->contains(QStringLiteral("-filters"))) {
        sampler.read(" V->V ssim  Calculate the SSIM between two video streams.\n");
        sampler.ended(0, false);
        run = sampler.next();
    }
    QVERIFY(run);
    QCOMPARE(int(run->count(QStringLiteral("-ss"))), stretches);
    QVERIFY(run->contains(QStringLiteral("-qp")));
    sampler.read(cutSaid);
    sampler.ended(0, false);
    run = sampler.next();
    QVERIFY(run && run->first() == QStringLiteral("--score=ssim"));
    // The lead-in is encoded, not scored.
    QCOMPARE(run->at(1), stretches > 1 ? QStringLiteral("--score-skip=0.000-1.000") : QStringLiteral("-y"));
    const int first = QualitySearch::GuessFromDetail(setup.scale, QualityMetric::Ssim, 0.96, bitsPerPixel);
    QVERIFY2(run->contains(QString::number(first)), qPrintable(run->join(u' ')));
    const qsizetype keyframes = run->indexOf(QStringLiteral("-force_key_frames"));
    QCOMPARE(keyframes >= 0, stretches > 1 && encoder == QStringLiteral("libx264"));
    if (keyframes >= 0)
        QCOMPARE(run->at(keyframes + 1), QStringLiteral("0.000,4.000"));
}

void TestQualitySearch::sampleCuts_data()
{
    QTest::addColumn<double>("clipStart");
    QTest::addColumn<double>("clipLength");
    // Where each stretch starts, the lead-in among them.
    QTest::addColumn<QList<double>>("starts");
    QTest::addColumn<double>("length");
    // The first stretch's lead-in, which makes it that much longer.
    QTest::addColumn<double>("lead");

    QTest::newRow("short: whole") << 0.0 << 6.5 << QList<double>{0} << 6.5 << 0.0;
    QTest::newRow("12 s: whole") << 3.0 << 12.0 << QList<double>{3} << 12.0 << 0.0;
    QTest::newRow("13 s: two") << 0.0 << 13.0 << QList<double>{0.75, 8.25} << 3.0 << 1.0;
    QTest::newRow("20 s: two") << 0.0 << 20.0 << QList<double>{2.5, 13.5} << 3.0 << 1.0;
    QTest::newRow("60 s: two") << 0.0 << 60.0 << QList<double>{12.5, 43.5} << 3.0 << 1.0;
    QTest::newRow("90 s: three") << 0.0 << 90.0 << QList<double>{12.5, 43.5, 73.5} << 3.0 << 1.0;
    QTest::newRow("clip inside") << 100.0 << 60.0 << QList<double>{112.5, 143.5} << 3.0 << 1.0;
    QTest::newRow("unknown length") << 0.0 << -1.0 << QList<double>{0} << 10.0 << 0.0;
    QList<double> hour;
    for (int i = 0; i < 10; ++i)
        hour << 360.0 * i + 178.5 - (i == 0 ? 1 : 0);
    QTest::newRow("an hour: ten") << 0.0 << 3600.0 << hour << 3.0 << 1.0;
}

void TestQualitySearch::sampleCuts()
{
    QFETCH(double, clipStart);
    QFETCH(double, clipLength);
    QFETCH(QList<double>, starts);
    QFETCH(double, length);
    QFETCH(double, lead);
    const QList<SampleCut> cuts = SampleCuts(clipStart, clipLength);
    QCOMPARE(cuts.size(), starts.size());
    for (qsizetype i = 0; i < cuts.size(); ++i) {
        QCOMPARE(cuts.at(i).start, starts.at(i));
        QCOMPARE(cuts.at(i).length, length + (i == 0 ? lead : 0));
        QCOMPARE(cuts.at(i).lead, i == 0 ? lead : 0);
        QVERIFY(cuts.at(i).start >= clipStart);
        if (clipLength > 0)
            QVERIFY(cuts.at(i).start + cuts.at(i).length <= clipStart + clipLength);
    }
}

void TestQualitySearch::targetRequest_data()
{
    QTest::addColumn<QString>("options");
    QTest::addColumn<bool>("wanted");
    QTest::addColumn<double>("target");
    QTest::addColumn<bool>("problem");
    QTest::addColumn<QString>("passedOn");

    QTest::newRow("target") << " -c:v libx264 -crf {target} -target-quality 0.96 -preset fast" << true << 0.96 << false
                            << " -c:v libx264 -crf {target} -preset fast";
    QTest::newRow("typed") << " -c:v libx265 -crf {target} -target-quality .975" << true << 0.975 << false
                           << " -c:v libx265 -crf {target}";
    QTest::newRow("not a number") << " -c:v libx264 -crf {target} -target-quality good" << true << 0.0 << true
                                  << " -c:v libx264 -crf {target}";
    QTest::newRow("above one") << " -c:v libx264 -crf {target} -target-quality 95" << true << 0.0 << true
                               << " -c:v libx264 -crf {target}";
    QTest::newRow("no target") << " -c:v libx264 -crf {target}" << true << 0.0 << true << " -c:v libx264 -crf {target}";
    QTest::newRow("no CRF") << " -c:v mpeg4 -crf {target} -target-quality 0.96" << true << 0.96 << true
                            << " -c:v mpeg4 -crf {target}";
    // A stray target without the placeholder is dropped, never passed on.
    QTest::newRow("constant") << " -c:v libx264 -crf 23 -target-quality 0.96" << false << 0.0 << false
                              << " -c:v libx264 -crf 23";
}

void TestQualitySearch::targetRequest()
{
    QFETCH(QString, options);
    QFETCH(bool, wanted);
    QFETCH(double, target);
    QFETCH(bool, problem);
    QFETCH(QString, passedOn);
    const TargetRequest request = ReadTargetRequest(SplitCommandLine(options));
    QCOMPARE(request.wanted, wanted);
    if (!problem)
        QCOMPARE(request.target, target);
    QCOMPARE(!request.problem.isEmpty(), problem);
    QCOMPARE(JoinCommandLine(request.arguments), passedOn);
    QCOMPARE(WithCrf(request.arguments, 27).contains(QStringLiteral("27")), wanted);
    // A fraction as the encoder reads it, a whole value without one.
    QCOMPARE(WithCrf(request.arguments, 31.5).contains(QStringLiteral("31.5")), wanted);
    QCOMPARE(WithCrf(request.arguments, 27.0).contains(QStringLiteral("27.0")), false);
}

void TestQualitySearch::estimates()
{
    const QStringList rates = SplitCommandLine(QStringLiteral(" -c:v libx264 -b:v 1500k -c:a aac -b:a 128k"));
    QCOMPARE(EstimateFromBitRates(rates, 10, true)->bytes, qint64((1500000 + 128000) * 10 / 8));
    QCOMPARE(EstimateFromBitRates(rates, 10, false)->bytes, qint64(1500000 * 10 / 8));
    QVERIFY(!EstimateFromBitRates(SplitCommandLine(QStringLiteral(" -c:v libx264 -crf 23")), 10, true));
    QVERIFY(!EstimateFromBitRates(SplitCommandLine(QStringLiteral(" -c:v libvpx-vp9 -b:v 0 -crf 31")), 10, true));
    QCOMPARE(AudioBitRate(SplitCommandLine(QStringLiteral(" -c:a aac"))), 128000.0);
    QCOMPARE(AudioBitRate(SplitCommandLine(QStringLiteral(" -c:a aac -an"))), 0.0);

    // 6 s of samples made 300 kB in 1.5 s: 60 s make ten times that, in 15 s.
    const std::optional<TaskEstimate> sampled = EstimateFromTry({24, 0.96, 300000, 6, 1.5}, 60, 96000);
    QCOMPARE(sampled->bytes, qint64(3000000 + 96000 * 60 / 8));
    QCOMPARE(sampled->seconds, 15.0);
    QVERIFY(!EstimateFromTry({24, 0.96, 300000, 0, 1.5}, 60, 0));
    // A still picture: 4 samples of 25 frames, each from a keyframe of 683
    // bytes. The whole file of 1500 frames has 6 keyframes, not 60, and an
    // index of its frames that weighs as much as its pictures.
    QualityTry still{51, 0.98, 8355, 4, 1};
    still.keyframeBytes = 4 * 683;
    still.samples = 4;
    still.frames = 100;
    QCOMPARE(EstimateFromTry(still, 60, 0)->bytes, qint64((8355 - 4 * 683) * 15 + 6 * 683 + 13 * 1500));
    QVERIFY(SizeLine(1100, TaskEstimate{1000, -1}).contains(QStringLiteral("+10.0%")));
}

void TestQualitySearch::qualityRowSetsBitRateAside_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("quality");
    QTest::addColumn<QString>("present");
    QTest::addColumn<QString>("absent");

    const QString h264 = QStringLiteral("MP4 Video (H.264 + AAC).apf");
    const QString vp9 = QStringLiteral("WebM Video (VP9 + Opus).apf");
    QTest::newRow("auto keeps the bit rate") << h264 << "Auto"
                                             << " -b:v 1500k "
                                             << "-crf";
    QTest::newRow("a step sets it aside") << h264 << "High"
                                          << " -crf 18 "
                                          << "-b:v";
    QTest::newRow("target") << h264 << "Target"
                            << " -crf {target} -target-quality 0.96 "
                            << "-b:v";
    QTest::newRow("H.265 small") << QStringLiteral("MP4 Video (H.265 + AAC).apf") << "Small"
                                 << " -crf 30 "
                                 << "-b:v";
    // VP9 takes a constant quality only with a bit rate of 0.
    QTest::newRow("VP9 auto") << vp9 << "Auto"
                              << " -b:v 1500k -crf 31 "
                              << "target";
    QTest::newRow("VP9 good") << vp9 << "Good"
                              << " -b:v 0 -crf 32 "
                              << "1500k";
}

void TestQualitySearch::qualityRowSetsBitRateAside()
{
    QFETCH(QString, profile);
    QFETCH(QString, quality);
    QFETCH(QString, present);
    QFETCH(QString, absent);
    EditedProfile edited;
    QVERIFY(edited.load(Profile(profile)));
    QList<ParameterRow> rows = edited.rows();
    QVERIFY(!rows.isEmpty());
    for (ParameterRow& parameter : rows) {
        ShownRow& row = parameter.shown;
        if (row.name == QStringLiteral("Bit Rate"))
            row.value = QStringLiteral("1500 kbps");
        if (row.name == QStringLiteral("Quality")) {
            QCOMPARE(row.value, QStringLiteral("Auto")); // a batch stays as it was
            row.value = quality;
        }
    }
    edited.setRows(rows);
    QString options;
    BuildOptionString(Profile(profile), edited, options);
    options += u' ';
    QVERIFY2(options.contains(present), qPrintable(options));
    QVERIFY2(!options.contains(absent), qPrintable(options));

    // A profile saved before the row existed reads as it did.
    QCOMPARE(IsRowUnused(QStringLiteral("Quality:Auto"), [](const QString&) { return QString(); }), false);
}

QTEST_GUILESS_MAIN(TestQualitySearch)
#include "tst_qualitysearch.moc"
