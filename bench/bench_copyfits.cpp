// A mixed folder through framewright-batch with "MP4 Video (H.264 + AAC)":
// H.264 + AAC MP4s that already fit, Matroska files with the same streams
// that only need a new container, and MPEG-4 + MP3 AVIs that must be
// converted. The files that fit go through the batch with --copy-when-fits
// and without it, the two sides taking turns round after round; then the
// whole folder goes through once with --copy-when-fits, and every output is
// played through and its tracks counted.

#include "BenchSupport.h"

#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstdlib>

using namespace Bench;

namespace {

const QString Profile = QStringLiteral("MP4 Video (H.264 + AAC)");
// Matroska names no bit rate per track, so a sound bit rate asked for could
// never be seen to be met: the profile's sound is left at "Auto".
const QStringList Settings{QStringLiteral("--set"), QStringLiteral("Audio Bitrate=Auto")};
constexpr double SpeedGoal = 30;
// --jobs for every batch of the bench.
QString Jobs = QStringLiteral("auto");

// An H.264 + AAC clip in the container its name gives.
bool MakeFittingClip(const QString& path, int seconds, int variant)
{
    static const QStringList Pictures{QStringLiteral("testsrc2"), QStringLiteral("smptehdbars"),
                                      QStringLiteral("testsrc"), QStringLiteral("rgbtestsrc")};
    const QString length = QString::number(seconds);
    return Run(QStringLiteral("ffmpeg"),
               {QStringLiteral("-nostdin"),
                QStringLiteral("-y"),
                QStringLiteral("-loglevel"),
                QStringLiteral("error"),
                QStringLiteral("-f"),
                QStringLiteral("lavfi"),
                QStringLiteral("-i"),
                Pictures.at(variant % Pictures.size()) + QStringLiteral("=size=1280x720:rate=25:duration=") + length,
                QStringLiteral("-f"),
                QStringLiteral("lavfi"),
                QStringLiteral("-i"),
                QStringLiteral("sine=frequency=%1:sample_rate=44100:duration=").arg(330 + 110 * variant) + length,
                QStringLiteral("-c:v"),
                QStringLiteral("libx264"),
                QStringLiteral("-preset"),
                QStringLiteral("veryfast"),
                QStringLiteral("-pix_fmt"),
                QStringLiteral("yuv420p"),
                QStringLiteral("-c:a"),
                QStringLiteral("aac"),
                QStringLiteral("-b:a"),
                QStringLiteral("96k"),
                QStringLiteral("-shortest"),
                path});
}

// The number of tracks ffprobe finds; -1 when it cannot read the file.
int TrackCount(const QString& path)
{
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                 QStringLiteral("stream=index"), QStringLiteral("-of"), QStringLiteral("csv=p=0"), path});
    if (!probe.waitForFinished(-1) || probe.exitCode() != 0)
        return -1;
    return int(QString::fromUtf8(probe.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts).size());
}

// The file decodes from end to end without a single error.
bool Plays(const QString& path)
{
    QProcess play;
    play.setProcessChannelMode(QProcess::MergedChannels);
    play.start(QStringLiteral("ffmpeg"),
               {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")});
    return play.waitForFinished(-1) && play.exitCode() == 0 && play.readAll().trimmed().isEmpty();
}

// framewright-batch over `files` into `output`; the time it took, or -1.
qint64 TimedBatch(const QString& program, const QStringList& options, const QString& output, const QStringList& files,
                  QByteArray* report = nullptr)
{
    QDir(output).removeRecursively();
    QDir().mkpath(output);
    QProcess batch;
    batch.setStandardInputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    batch.start(program,
                QStringList{QStringLiteral("--profile"), Profile, QStringLiteral("--output"), output,
                            QStringLiteral("--overwrite"), QStringLiteral("--json"), QStringLiteral("--jobs"), Jobs} +
                    Settings + options + files);
    if (!batch.waitForFinished(-1) || batch.exitStatus() != QProcess::NormalExit || batch.exitCode() != 0) {
        std::fprintf(stderr, "framewright-batch failed: %s\n", batch.readAllStandardError().constData());
        return -1;
    }
    const qint64 ms = clock.elapsed();
    if (report)
        *report = batch.readAllStandardOutput();
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int perKind = std::max(1, argc > 1 ? std::atoi(argv[1]) : 2);
    const int seconds = std::max(1, argc > 2 ? std::atoi(argv[2]) : 20);
    const int rounds = std::max(1, argc > 3 ? std::atoi(argv[3]) : 3);
    // Both sides convert as many files at once as framewright-batch picks
    // for the profile: a copy waits on starting processes more than on the
    // cores, an encoder uses every core by itself.
    if (argc > 4)
        Jobs = QString::fromLocal8Bit(argv[4]);

    QTemporaryDir temp;
    const QString root = temp.path() + u'/';
    const QString programDirectory = root + QStringLiteral("program/");
    const QString media = root + QStringLiteral("mixed/");
    QDir().mkpath(programDirectory);
    QDir().mkpath(media);
    if (!Install(programDirectory)) {
        std::fprintf(stderr, "cannot install the adapter and profiles from %s\n", FW_BIN_DIR);
        return 1;
    }
    const QString program = programDirectory + QStringLiteral("framewright-batch");

    std::printf("making a folder of %d H.264 + AAC MP4s, %d MKVs and %d MPEG-4 + MP3 AVIs of %d s at 1280x720...\n",
                perKind, perKind, perKind, seconds);
    QStringList fitting;
    QStringList all;
    for (int i = 0; i < perKind; ++i) {
        const QString mp4 = media + QStringLiteral("fits%1.mp4").arg(i + 1);
        const QString mkv = media + QStringLiteral("remux%1.mkv").arg(i + 1);
        const QString avi = media + QStringLiteral("old%1.avi").arg(i + 1);
        if (!MakeFittingClip(mp4, seconds, i) || !MakeFittingClip(mkv, seconds, i + perKind) ||
            !MakeClip(avi, seconds, QStringLiteral("1280x720"), i)) {
            std::fprintf(stderr, "ffmpeg could not make the clips\n");
            return 1;
        }
        fitting << mp4 << mkv;
        all << mp4 << mkv << avi;
    }

    // The files that fit, copied and converted, taking turns.
    QList<qint64> copyMs;
    QList<qint64> convertMs;
    for (int round = 0; round < rounds; ++round) {
        for (int side = 0; side < 2; ++side) {
            const bool copies = (round + side) % 2 == 0;
            const qint64 ms =
                TimedBatch(program, copies ? QStringList{QStringLiteral("--copy-when-fits")} : QStringList(),
                           root + (copies ? QStringLiteral("out-copy/") : QStringLiteral("out-convert/")), fitting);
            if (ms < 0)
                return 1;
            (copies ? copyMs : convertMs) << ms;
        }
    }
    QList<double> ratioRounds;
    for (int i = 0; i < rounds; ++i)
        ratioRounds << double(convertMs.at(i)) / double(std::max<qint64>(1, copyMs.at(i)));
    std::sort(ratioRounds.begin(), ratioRounds.end());
    const qsizetype middle = ratioRounds.size() / 2;
    const double ratio = ratioRounds.size() % 2 == 1 ? ratioRounds.at(middle)
                                                     : (ratioRounds.at(middle - 1) + ratioRounds.at(middle)) / 2;

    // The whole folder once, with the preference: what each file became.
    QByteArray report;
    const QString mixedOut = root + QStringLiteral("out-mixed/");
    const qint64 mixedMs = TimedBatch(program, {QStringLiteral("--copy-when-fits")}, mixedOut, all, &report);
    if (mixedMs < 0)
        return 1;
    QHash<QString, QString> plans;
    for (const QByteArray& line : report.split('\n')) {
        const QJsonObject event = QJsonDocument::fromJson(line).object();
        if (event.value(QStringLiteral("event")).toString() != QStringLiteral("task-started"))
            continue;
        const QString plan = event.value(QStringLiteral("decisions")).toArray().first().toString();
        plans.insert(QFileInfo(event.value(QStringLiteral("input")).toString()).fileName(), plan);
    }
    int wrongPlans = 0;
    int unplayable = 0;
    int lostTracks = 0;
    for (const QString& input : std::as_const(all)) {
        const QString name = QFileInfo(input).fileName();
        const bool fits = !name.endsWith(QStringLiteral(".avi"));
        if (plans.value(name).startsWith(QStringLiteral("Plan: Copy:")) != fits) {
            std::printf("  %s: %s\n", qPrintable(name), qPrintable(plans.value(name)));
            ++wrongPlans;
        }
        const QString output = mixedOut + QFileInfo(input).completeBaseName() + QStringLiteral(".mp4");
        if (!Plays(output))
            ++unplayable;
        if (TrackCount(output) != TrackCount(input))
            ++lostTracks;
    }

    Heading(QStringLiteral("%1 files that fit (H.264 + AAC: %2 MP4, %2 MKV) of %3 s at 1280x720, profile \"%4\" "
                           "with sound at Auto, --jobs %6, best of %5 rounds, the ratio the median of the rounds'")
                .arg(fitting.size())
                .arg(perKind)
                .arg(seconds)
                .arg(Profile)
                .arg(rounds)
                .arg(Jobs));
    Line(QStringLiteral("framewright-batch --copy-when-fits"),
         SecondsText(*std::min_element(copyMs.begin(), copyMs.end())), {}, true, Texts(InSeconds(copyMs), 3));
    Line(QStringLiteral("framewright-batch, converting"),
         SecondsText(*std::min_element(convertMs.begin(), convertMs.end())), {}, true, Texts(InSeconds(convertMs), 3));
    Line(QStringLiteral("ratio converting/copying"), QString::number(ratio, 'f', 1),
         QStringLiteral(">= %1").arg(SpeedGoal), ratio >= SpeedGoal, Texts(ratioRounds, 1));
    Heading(QStringLiteral("the mixed folder (%1 files, the AVIs converted) with --copy-when-fits").arg(all.size()));
    Line(QStringLiteral("framewright-batch --copy-when-fits"), SecondsText(mixedMs));
    Line(QStringLiteral("files whose plan is not copy for MP4/MKV, convert for AVI"), QString::number(wrongPlans),
         QStringLiteral("0"), wrongPlans == 0);
    Line(QStringLiteral("outputs that do not play through"), QString::number(unplayable), QStringLiteral("0"),
         unplayable == 0);
    Line(QStringLiteral("outputs with fewer tracks than their input"), QString::number(lostTracks), QStringLiteral("0"),
         lostTracks == 0);
    return Verdict();
}
