// What a quality target gives: the corpus of clips of different kinds
// (still pictures, slow pans, noise, fast motion, cartoons) made with
// ffmpeg's test sources at 480p is converted through the batch engine and
// the real adapter with the H.264 profile at "Quality: Target" and a fast
// preset, and every figure is read from the real outputs: the estimated
// size against the real one, the whole file's SSIM against the target, the
// time the search took against the conversion's on the 60 s files. The same
// corpus then converts at the one bit rate that gives the batch the same
// total size, for the worst file's SSIM side by side; and a folder of files
// that look alike shows how many tries a file needs once the folder's first
// file has been searched.
//
// Usage: bench_quality [length scale, 1 = the clips' full 20-60 s] [target]
//                      [clips: their numbers from 0, "1,5,7"; "all"]
//                      ["quick": the target's batch alone, without the
//                       same-size bit rate and the look-alike folder]
//
// A file whose target the encoder cannot reach (its whole SSIM still above
// the target's band at the encoder's highest CRF, or below it at the
// lowest) can never land within 0.005 of it: the SSIM goal is judged on the
// files within reach, and the share over every file is printed beside it.
#include "ShippedProfile.h"
#include "core/conversion/BatchEngine.h"
#include "core/conversion/ProbedTask.h"
#include "core/profiles/EditedProfile.h"
#include "core/profiles/OptionSynthesis.h"
#include "core/tasks/TaskRecord.h"
#include "core/tasks/TimeText.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

struct Kind {
    const char* name;
    // A lavfi graph giving 854x480 at 25 frames a second, the same picture
    // run after run (the sources that start from chance have a seed).
    QString source;
    int seconds;
};

QList<Kind> Corpus()
{
    const QString size = QStringLiteral("854x480");
    return {
        {"bars, still", QStringLiteral("smptebars=s=%1:r=25").arg(size), 60},
        {"test pattern, motion", QStringLiteral("testsrc2=s=%1:r=25").arg(size), 30},
        {"counter pattern", QStringLiteral("testsrc=s=%1:r=25").arg(size), 20},
        {"fractal zoom", QStringLiteral("mandelbrot=s=%1:r=25:maxiter=200:end_scale=0.05").arg(size), 20},
        {"life, cartoon",
         QStringLiteral("life=s=%1:r=25:mold=10:ratio=0.1:seed=1:life_color=#00ff00:death_color=#c83232").arg(size),
         30},
        {"life, blocky",
         QStringLiteral("life=s=214x120:r=25:mold=20:ratio=0.5:seed=1,scale=%1:flags=neighbor").arg(size), 60},
        {"cellular, scroll", QStringLiteral("cellauto=s=%1:r=25:rule=110:seed=1").arg(size), 40},
        {"cellular, rule 18", QStringLiteral("cellauto=s=%1:r=25:rule=18:random_fill_ratio=0.5:seed=1").arg(size), 60},
        {"noise", QStringLiteral("color=c=gray:s=%1:r=25,noise=alls=20:allf=t+u").arg(size), 20},
        {"pattern and grain", QStringLiteral("testsrc2=s=%1:r=25,noise=alls=6:allf=t").arg(size), 30},
        {"slow pan on a still",
         QStringLiteral("smptehdbars=s=1280x720:r=25,trim=end_frame=1,loop=loop=-1:size=1,"
                        "crop=854:480:x='min(t*4\\,420)':y=100"),
         60},
        {"gradients", QStringLiteral("gradients=s=%1:r=25:speed=0.02:seed=1").arg(size), 30},
        {"colour turning", QStringLiteral("smptehdbars=s=%1:r=25,hue=H=2*PI*t/10").arg(size), 20},
    };
}

bool Ffmpeg(const QStringList& arguments, QByteArray* output = nullptr)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QStringLiteral("ffmpeg"),
                  QStringList{QStringLiteral("-nostdin"), QStringLiteral("-hide_banner")} << arguments);
    if (!process.waitForFinished(-1))
        return false;
    const QByteArray text = process.readAll();
    if (output)
        *output = text;
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// A near-lossless source of the graph, so that what the target measures is
// the conversion.
bool MakeClip(const QString& path, const QString& graph, double seconds)
{
    return Ffmpeg({QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                   graph + QStringLiteral(",format=yuv420p"), QStringLiteral("-t"), QString::number(seconds),
                   QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
                   QStringLiteral("ultrafast"), QStringLiteral("-crf"), QStringLiteral("6"), path});
}

double Ssim(const QString& converted, const QString& source)
{
    QByteArray text;
    if (!Ffmpeg({QStringLiteral("-i"), converted, QStringLiteral("-i"), source, QStringLiteral("-lavfi"),
                 QStringLiteral("[0:v][1:v]ssim"), QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")},
                &text))
        return -1;
    static const QRegularExpression all(QStringLiteral(R"(All:([0-9.]+))"));
    const QRegularExpressionMatch match = all.match(QString::fromUtf8(text));
    return match.hasMatch() ? match.captured(1).toDouble() : -1;
}

QString Options(const QString& quality, const QString& target, const QString& bitRate)
{
    return SwitchesWith(QStringLiteral(FW_BIN_DIR "/Profiles/MP4 Video (H.264 + AAC).apf"),
                        {{QStringLiteral("Quality"), quality},
                         {QStringLiteral("Target Quality"), target},
                         {QStringLiteral("Bit Rate"), bitRate},
                         {QStringLiteral("Encoding Speed"), QStringLiteral("Superfast")}});
}

// One file's run through the engine.
struct Converted {
    QString output;
    qint64 bytes = 0;
    qint64 estimated = -1;
    double searchSeconds = 0;
    double convertSeconds = 0;
    int tries = 0;
    double crf = -1;
    // What the samples scored at that value, as the search said.
    double sampleScore = -1;
    // Each value tried and its samples' score, in the order tried.
    QString tried;
    // The search said the target is out of reach: "above" when even the
    // highest CRF scored more, "below" when even the best value scored less.
    QString reach;
    bool complete = false;
};

QList<Converted> RunBatch(const QList<ltvItemData>& tasks, const QString& options, const QString& out)
{
    QDir().mkpath(out);
    BatchEngine engine;
    QList<Converted> results(tasks.size());
    QHash<int, QElapsedTimer> started;
    QHash<int, QElapsedTimer> converting;
    QHash<int, QString> logs;
    QObject::connect(&engine, &BatchEngine::taskStarted, &engine,
                     [&](int index, const QString&, const QString& output, const QStringList&) {
                         started[index].start();
                         results[index].output = output;
                     });
    QObject::connect(&engine, &BatchEngine::encoderStarting, &engine,
                     [&](int index, const QString&, const QStringList&) {
                         results[index].searchSeconds = started[index].elapsed() / 1000.0;
                         converting[index].start();
                     });
    QObject::connect(&engine, &BatchEngine::encoderOutput, &engine,
                     [&](int index, const QByteArray& chunk) { logs[index] += QString::fromUtf8(chunk); });
    QObject::connect(&engine, &BatchEngine::taskFinished, &engine, [&](int index, TaskStatus status) {
        Converted& result = results[index];
        result.convertSeconds = converting[index].elapsed() / 1000.0;
        result.complete = status == TaskStatus::Complete;
        result.bytes = QFileInfo(result.output).size();
        if (const std::optional<TaskEstimate> estimate = engine.estimateOf(index))
            result.estimated = estimate->bytes;
        result.tries = int(logs[index].count(QStringLiteral("Quality: CRF ")));
        static const QRegularExpression crf(QStringLiteral(R"(converting with CRF ([0-9.]+))"));
        const QRegularExpressionMatch match = crf.match(logs[index]);
        result.crf = match.hasMatch() ? match.captured(1).toDouble() : -1;
        static const QRegularExpression scored(QStringLiteral(R"(Quality: CRF ([0-9.]+) scores SSIM ([0-9.]+))"));
        for (auto it = scored.globalMatch(logs[index]); it.hasNext();) {
            const QRegularExpressionMatch at = it.next();
            if (at.captured(1).toDouble() == result.crf)
                result.sampleScore = at.captured(2).toDouble();
            result.tried += QStringLiteral(" %1:%2").arg(at.captured(1), at.captured(2));
        }
        if (logs[index].contains(QStringLiteral(", the highest, still scores")))
            result.reach = QStringLiteral("above");
        else if (logs[index].contains(QStringLiteral(" is out of reach: ")))
            result.reach = QStringLiteral("below");
    });
    bool done = false;
    QObject::connect(&engine, &BatchEngine::batchFinished, &engine, [&](const BatchOutcome&) { done = true; });
    BatchPlan plan;
    plan.tasks = tasks;
    plan.encoderPath = QStringLiteral(FW_BIN_DIR "/wmaspi.dll");
    plan.outputFolder = out;
    plan.profileExt = QStringLiteral(".mp4");
    plan.options = options;
    plan.choosesByInput = true;
    if (!engine.start(plan))
        return {};
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    return results;
}

int misses = 0;

void Goal(const char* what, double figure, const char* goal, bool met)
{
    std::printf("%-58s %10.3f   %-12s %s\n", what, figure, goal, met ? "ok" : "MISSED");
    if (!met)
        ++misses;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const double scale = argc > 1 ? std::max(0.05, std::atof(argv[1])) : 1.0;
    const double target = argc > 2 ? std::atof(argv[2]) : 0.96;
    const QString targetText = QString::number(target);

    QTemporaryDir temp;
    const QString root = temp.path() + u'/';
    QList<Kind> corpus = Corpus();
    const bool quick = argc > 4 && QString::fromLocal8Bit(argv[4]) == QStringLiteral("quick");
    if (argc > 3 && QString::fromLocal8Bit(argv[3]) != QStringLiteral("all")) {
        // A part of the corpus, for a quicker look; the goals are met only
        // on the whole of it.
        QList<Kind> part;
        for (const QString& number : QString::fromLocal8Bit(argv[3]).split(u',', Qt::SkipEmptyParts)) {
            const int i = number.toInt();
            if (i >= 0 && i < corpus.size())
                part << corpus.at(i);
        }
        corpus = part;
    }
    std::printf("making %lld clips (854x480, 25 fps, %g x 20-60 s)...\n", qlonglong(corpus.size()), scale);
    QList<ltvItemData> tasks;
    QStringList sources;
    QList<double> lengths;
    for (qsizetype i = 0; i < corpus.size(); ++i) {
        // Each kind in a folder of its own: no search starts from another
        // kind's value.
        const QString folder = root + QStringLiteral("corpus/%1/").arg(i);
        QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("clip%1.mp4").arg(i);
        const double seconds = std::max(2.0, std::round(corpus.at(i).seconds * scale));
        if (!MakeClip(path, corpus.at(i).source, seconds)) {
            std::fprintf(stderr, "cannot make the clip \"%s\"\n", corpus.at(i).name);
            return 1;
        }
        tasks << ProbedMp4Task(path, seconds);
        sources << path;
        lengths << seconds;
    }

    std::printf("converting with the target %s...\n", qPrintable(targetText));
    QElapsedTimer clock;
    clock.start();
    const QList<Converted> targeted =
        RunBatch(tasks, Options(QStringLiteral("Target"), targetText, QString()), root + QStringLiteral("out-target/"));
    const double targetedSeconds = clock.elapsed() / 1000.0;
    if (targeted.size() != tasks.size()) {
        std::fprintf(stderr, "the batch with the target did not run\n");
        return 1;
    }
    qint64 totalBytes = 0;
    double totalSeconds = 0;
    for (qsizetype i = 0; i < targeted.size(); ++i) {
        totalBytes += targeted.at(i).bytes;
        totalSeconds += lengths.at(i);
    }
    // The one bit rate that would give the batch the same size.
    const int kbps = int(std::lround(double(totalBytes) * 8 / totalSeconds / 1000));
    QList<Converted> fixed;
    if (!quick) {
        std::printf("converting at %d kbit/s...\n", kbps);
        fixed = RunBatch(tasks, Options(QStringLiteral("Auto"), QString(), QStringLiteral("%1k").arg(kbps)),
                         root + QStringLiteral("out-bitrate/"));
    }

    std::printf("\n%-22s %5s %4s %5s %10s %10s %7s %8s %8s %7s %7s %8s %s\n", "clip", "s", "CRF", "tries", "size",
                "estimate", "off %", "SSIM", "sampled", "search", "conv", "SSIM@br", "out of reach");
    int estimatesWithin = 0;
    int ssimWithin = 0;
    int reachable = 0;
    int reachableWithin = 0;
    double worstTarget = 2;
    double worstFixed = 2;
    double searchLong = 0;
    double convertLong = 0;
    qint64 fixedBytes = 0;
    for (qsizetype i = 0; i < targeted.size(); ++i) {
        const Converted& t = targeted.at(i);
        const double ssim = t.complete ? Ssim(t.output, sources.at(i)) : -1;
        const double fixedSsim =
            i < fixed.size() && fixed.at(i).complete ? Ssim(fixed.at(i).output, sources.at(i)) : -1;
        fixedBytes += i < fixed.size() ? fixed.at(i).bytes : 0;
        const double off =
            t.estimated > 0 ? (double(t.estimated) / double(std::max<qint64>(1, t.bytes)) - 1) * 100 : 999;
        estimatesWithin += std::abs(off) <= 15 ? 1 : 0;
        ssimWithin += std::abs(ssim - target) <= 0.005 ? 1 : 0;
        // Out of reach by the whole file's own score at an end of the scale,
        // not by what the samples said: the search may be wrong about it.
        const QString reach = t.crf >= 51 && ssim > target + 0.005   ? QStringLiteral("above")
                              : t.crf <= 10 && ssim < target - 0.005 ? QStringLiteral("below")
                                                                     : QString();
        if (reach.isEmpty()) {
            ++reachable;
            reachableWithin += std::abs(ssim - target) <= 0.005 ? 1 : 0;
        }
        worstTarget = std::min(worstTarget, ssim);
        worstFixed = std::min(worstFixed, fixedSsim);
        if (lengths.at(i) >= 60) {
            searchLong += t.searchSeconds;
            convertLong += t.convertSeconds;
        }
        // Where the search judged the reach otherwise, what it said.
        const QString said =
            t.reach == reach
                ? QString()
                : QStringLiteral(" (search: %1)").arg(t.reach.isEmpty() ? QStringLiteral("within") : t.reach);
        std::printf("%-22s %5.0f %4g %5d %10lld %10lld %+7.1f %8.4f %8.4f %7.1f %7.1f %8.4f %s%s\n", corpus.at(i).name,
                    lengths.at(i), t.crf, t.tries, qlonglong(t.bytes), qlonglong(t.estimated), off, ssim, t.sampleScore,
                    t.searchSeconds, t.convertSeconds, fixedSsim, qPrintable(reach), qPrintable(said));
        if (quick)
            std::printf("%22s tried%s\n", "", qPrintable(t.tried));
    }
    std::printf("batch with the target: %.0f s, %lld bytes; at %d kbit/s: %lld bytes\n", targetedSeconds,
                qlonglong(totalBytes), kbps, qlonglong(fixedBytes));
    std::printf("target out of reach: %d of %lld files; whole-file SSIM within 0.005: %d of %d within reach, %d of "
                "%lld in all\n",
                int(targeted.size()) - reachable, qlonglong(targeted.size()), reachableWithin, reachable, ssimWithin,
                qlonglong(targeted.size()));

    // A folder of files that look alike: the same kind of picture, other
    // seeds. The first file's value starts the others' searches.
    QList<ltvItemData> alike;
    const int alikeCount = quick ? 0 : 6;
    const QString folder = root + QStringLiteral("alike/");
    QDir().mkpath(folder);
    const double alikeSeconds = std::max(2.0, std::round(20 * scale));
    for (int i = 0; i < alikeCount; ++i) {
        const QString path = folder + QStringLiteral("part%1.mp4").arg(i);
        if (!MakeClip(path,
                      QStringLiteral("life=s=854x480:r=25:mold=10:ratio=0.1:seed=%1:life_color=#00ff00:"
                                     "death_color=#c83232")
                          .arg(1000 + i),
                      alikeSeconds))
            return 1;
        alike << ProbedMp4Task(path, alikeSeconds);
    }
    const QList<Converted> alikeRun = quick ? QList<Converted>()
                                            : RunBatch(alike, Options(QStringLiteral("Target"), targetText, QString()),
                                                       root + QStringLiteral("out-alike/"));
    int alikeTries = 0;
    QStringList triesText;
    for (const Converted& c : alikeRun) {
        alikeTries += c.tries;
        triesText << QString::number(c.tries);
    }
    std::printf("look-alike folder: tries %s\n\n", qPrintable(triesText.join(u' ')));

    const double files = double(targeted.size());
    Goal("estimates within 15 % of the real size (share of files)", estimatesWithin / files, ">= 0.80",
         estimatesWithin / files >= 0.8);
    const double withinReach = reachable > 0 ? double(reachableWithin) / reachable : 1;
    Goal("whole-file SSIM within 0.005 of the target (within reach)", withinReach, ">= 0.90", withinReach >= 0.9);
    std::printf("%-58s %10.3f   (every file, out of reach ones counted as missed)\n", "  the same, share of all files",
                ssimWithin / files);
    if (convertLong > 0)
        Goal("search time / conversion time, 60 s files", searchLong / convertLong, "<= 0.15",
             searchLong / convertLong <= 0.15);
    if (!quick) {
        Goal("tries a file, look-alike folder", double(alikeTries) / std::max(1, alikeCount), "<= 2",
             double(alikeTries) / std::max(1, alikeCount) <= 2);
        Goal("worst-file SSIM, target minus same-size bit rate", worstTarget - worstFixed, "> 0",
             worstTarget > worstFixed);
    }
    if (misses > 0) {
        std::printf("MISSED: %d goals\n", misses);
        return 1;
    }
    std::printf("every goal met\n");
    return 0;
}
