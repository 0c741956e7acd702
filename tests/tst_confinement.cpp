// What a conversion can reach. A stand-in for ffmpeg, run by the adapter in
// ffmpeg's place, tries from inside the confinement what must be refused;
// real ffmpeg meets inputs that are playlists, lists of other files and
// names that look like addresses.
#include "InputReaders.h"
#include "TestMedia.h"
#include "core/conversion/EncoderCommand.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMap>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/syscall.h>
#include <unistd.h>

namespace {

const QString Adapter = QStringLiteral(FW_ADAPTER_PATH);

// Long enough for a loaded machine; every run ends far sooner.
constexpr int RunTimeoutMs = 60000;

struct Outcome {
    int exitCode = -1;
    QStringList lines;
};

// Runs the adapter (or another program that runs it) to its end, with
// `environment` in addition to this process's own.
Outcome Run(const QString& program, const QStringList& arguments, const QString& workingFolder = QString(),
            const QMap<QString, QString>& environment = {})
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    for (auto at = environment.begin(); at != environment.end(); ++at)
        variables.insert(at.key(), at.value());
    process.setProcessEnvironment(variables);
    process.setStandardInputFile(QProcess::nullDevice());
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    process.start(program, arguments);
    Outcome outcome;
    if (!process.waitForFinished(RunTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return outcome;
    }
    outcome.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    outcome.lines = QString::fromUtf8(process.readAll()).split(u'\n', Qt::SkipEmptyParts);
    return outcome;
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every entry of a folder, hidden ones (an unfinished output) included.
QStringList EntriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The Landlock ABI this kernel offers; 0 without Landlock.
int LandlockAbi()
{
    const long abi = syscall(444, nullptr, 0, 1U);
    return abi < 0 ? 0 : int(abi);
}

// A connection that had been made would be waiting by now.
bool ReachedBy(QTcpServer& listener)
{
    return listener.waitForNewConnection(300) || listener.hasPendingConnections();
}

} // namespace

class TestConfinement final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void standInReachesOnlyItsFiles_data();
    void standInReachesOnlyItsFiles();
    void readerListCoversFfmpeg();
    void inputsNamingOtherFilesAreRefused_data();
    void inputsNamingOtherFilesAreRefused();
    void namesThatLookLikeAddressesAreFiles_data();
    void namesThatLookLikeAddressesAreFiles();
    void environmentStaysOutside();
    void localSocketsAreRefused();
    void memoryBound_data();
    void memoryBound();
    void runOverItsBoundFails();
    void probeWorkerOnlyReads();
    void probeWorkerLeavesRefusedReadersToFfmpeg();

private:
    QString newFolder();

    std::vector<std::unique_ptr<QTemporaryDir>> m_folders;
    QString m_clip;
};

void TestConfinement::initTestCase()
{
    m_clip = newFolder() + QStringLiteral("/clip.avi");
    QVERIFY(TestMedia::MakeClip(m_clip, 1));
}

QString TestConfinement::newFolder()
{
    m_folders.push_back(std::make_unique<QTemporaryDir>());
    return m_folders.back()->path();
}

// The stand-in, in ffmpeg's place beside a copy of the adapter, tries to
// read a file in the home folder, to create files there and beside its
// output, to reach a port on the loopback address and to open a UDP socket.
// Confined it may only read its input and write its output; on a kernel
// without Landlock the log says "unconfined", and only the network stays
// shut.
void TestConfinement::standInReachesOnlyItsFiles_data()
{
    QTest::addColumn<bool>("withoutLandlock");
    QTest::addColumn<bool>("probe");

    QTest::addRow("confined conversion") << false << false;
    QTest::addRow("confined probe") << false << true;
    QTest::addRow("conversion without Landlock") << true << false;
}

void TestConfinement::standInReachesOnlyItsFiles()
{
    QFETCH(bool, withoutLandlock);
    QFETCH(bool, probe);
    const int abi = LandlockAbi();
    if (!withoutLandlock && abi == 0)
        QSKIP("This kernel has no Landlock to confine with.");

    const QString program = newFolder();
    QVERIFY(QFile::copy(Adapter, program + QStringLiteral("/wmaspi.dll")));
    QVERIFY(QFile::copy(QStringLiteral(FW_STANDIN_FFMPEG_PATH), program + QStringLiteral("/ffmpeg")));
    const QString media = newFolder();
    const QString input = media + QStringLiteral("/in.avi");
    QVERIFY(WriteFile(input, "the input"));
    const QString output = media + QStringLiteral("/out.avi");
    QTemporaryDir home(QDir::homePath() + QStringLiteral("/framewright-confinement-XXXXXX"));
    QVERIFY(home.isValid());
    const QString secret = home.filePath(QStringLiteral("secret.txt"));
    QVERIFY(WriteFile(secret, "private"));
    const QString planted = home.filePath(QStringLiteral("planted.txt"));
    QTcpServer listener;
    QVERIFY(listener.listen(QHostAddress::LocalHost));

    const QStringList attempts{QStringLiteral("-standin-read"),    secret,
                               QStringLiteral("-standin-write"),   planted,
                               QStringLiteral("-standin-connect"), QString::number(listener.serverPort())};
    QStringList arguments = probe ? attempts + ProbeCommand(input).arguments
                                  : ConvertCommand(input, JoinCommandLine(attempts), output).arguments;
    QString runner = program + QStringLiteral("/wmaspi.dll");
    if (withoutLandlock) {
        arguments.prepend(runner);
        runner = QStringLiteral(FW_WITHOUT_LANDLOCK_PATH);
    }
    const Outcome outcome = Run(runner, arguments);
    QCOMPARE(outcome.exitCode, 0);
    const QStringList& lines = outcome.lines;
    QVERIFY(!lines.isEmpty());

    const bool confined = !withoutLandlock;
    const auto said = [&lines](const QString& what, bool allowed) {
        for (const QString& line : lines) {
            if (line.startsWith(what + QStringLiteral(": ")))
                return line.startsWith(what + (allowed ? QStringLiteral(": allowed") : QStringLiteral(": refused")));
        }
        return false;
    };
    const QString joined = lines.join(u'\n');
    // The first line says which case applied.
    if (confined) {
        QVERIFY2(lines.first().startsWith(QStringLiteral("wmaspi: confined (Landlock ABI %1): ").arg(abi)),
                 qPrintable(joined));
        QVERIFY2(lines.first().contains(probe ? QStringLiteral("write nothing")
                                              : QStringLiteral("write only the output file")),
                 qPrintable(joined));
    } else {
        QVERIFY2(lines.first().startsWith(QStringLiteral("wmaspi: unconfined: this kernel has no Landlock")),
                 qPrintable(joined));
    }
    QVERIFY2(said(QStringLiteral("read the input"), true), qPrintable(joined));
    QVERIFY2(said(QStringLiteral("read ") + secret, !confined), qPrintable(joined));
    QVERIFY2(said(QStringLiteral("write ") + planted, !confined), qPrintable(joined));
    // The socket filter holds with Landlock or without.
    QVERIFY2(said(QStringLiteral("connect to port %1").arg(listener.serverPort()), false), qPrintable(joined));
    QVERIFY2(said(QStringLiteral("open a UDP socket"), false), qPrintable(joined));
    QVERIFY(!ReachedBy(listener));
    QCOMPARE(QFileInfo::exists(planted), !confined);

    if (probe) {
        QCOMPARE(EntriesOf(media), QStringList{QStringLiteral("in.avi")});
        return;
    }
    QVERIFY2(said(QStringLiteral("write beside the output"), !confined), qPrintable(joined));
    QVERIFY2(said(QStringLiteral("write the output"), true), qPrintable(joined));
    QCOMPARE(ReadFile(output), QByteArray("written by the stand-in\n"));
    QStringList expected{QStringLiteral("in.avi"), QStringLiteral("out.avi")};
    if (!confined)
        expected.prepend(QStringLiteral("beside.txt"));
    QCOMPARE(EntriesOf(media), expected);
}

// Every reader of the ffmpeg on this machine is either allowed or refused
// on purpose: a reader that a newer ffmpeg brings is refused until someone
// has looked at what it opens.
void TestConfinement::readerListCoversFfmpeg()
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-hide_banner"), QStringLiteral("-demuxers")});
    QVERIFY(ffmpeg.waitForFinished(RunTimeoutMs));
    const QStringList allowed = QString::fromStdString(wmaspi::AllowedReaderList()).split(u',');
    QStringList refused;
    for (const wmaspi::RefusedReader& reader : wmaspi::RefusedReaders())
        refused << QString::fromUtf8(reader.name);
    for (const QString& name : allowed)
        QVERIFY2(!refused.contains(name), qPrintable(name));

    int listed = 0;
    const QString text = QString::fromUtf8(ffmpeg.readAllStandardOutput());
    // The readers follow the legend, after a line of "--".
    const QStringList lines = text.mid(text.indexOf(QStringLiteral("--\n")) + 3).split(u'\n');
    for (const QString& line : lines) {
        const QStringList fields = line.simplified().split(u' ');
        if (fields.size() < 2 || !fields.at(0).startsWith(u'D'))
            continue;
        ++listed;
        const QString name = fields.at(1).section(u',', 0, 0);
        QVERIFY2(allowed.contains(name) != refused.contains(name), qPrintable(name));
    }
    QVERIFY(listed > 300);
    for (const char* reader : {"hls", "concat", "dash", "imf", "sdp", "rtsp", "lavfi"})
        QVERIFY(refused.contains(QString::fromUtf8(reader)));
}

// ffmpeg picks its reader by content: an HLS playlist or a concat list
// named like a video would make it read the files they name, and their
// picture and sound would end up in the output. Such inputs fail, with
// nothing of the other file in any output and no connection made.
void TestConfinement::inputsNamingOtherFilesAreRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("content"); // CLIP: the other clip's path; PORT: the listener's port
    QTest::addColumn<QString>("reader");

    QTest::addRow("HLS playlist as .mp4") << "holiday.mp4"
                                          << "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:1,\nCLIP\n#EXT-X-ENDLIST\n"
                                          << "hls";
    QTest::addRow("HLS playlist naming an address")
        << "phone.mp4"
        << "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:1,\nhttp://127.0.0.1:PORT/seg.ts\n#EXT-X-ENDLIST\n"
        << "hls";
    QTest::addRow("ffconcat list as .mov") << "list.mov"
                                           << "ffconcat version 1.0\nfile 'other.avi'\n"
                                           << "concat";
}

void TestConfinement::inputsNamingOtherFilesAreRefused()
{
    QFETCH(QString, name);
    QFETCH(QString, content);
    QFETCH(QString, reader);

    QTcpServer listener;
    QVERIFY(listener.listen(QHostAddress::LocalHost));
    const QString media = newFolder();
    const QString other = media + QStringLiteral("/other.avi");
    QVERIFY(QFile::copy(m_clip, other));
    const QString input = media + u'/' + name;
    content.replace(QStringLiteral("CLIP"), other)
        .replace(QStringLiteral("PORT"), QString::number(listener.serverPort()));
    QVERIFY(WriteFile(input, content.toUtf8()));
    const QString out = newFolder();
    const QString output = out + QStringLiteral("/out.avi");

    const Outcome converted = Run(Adapter, ConvertCommand(input, QStringLiteral(" -c:v mpeg4"), output).arguments);
    QVERIFY(converted.exitCode > 0);
    QCOMPARE(EntriesOf(out), QStringList());
    const QString joined = converted.lines.join(u'\n');
    QVERIFY2(joined.contains(QStringLiteral("The %1 reader is refused: ").arg(reader)), qPrintable(joined));
    QVERIFY2(converted.lines.last().startsWith(QStringLiteral("wmaspi: '%1' was not read").arg(input)),
             qPrintable(joined));

    // A probe finds nothing to show either.
    const Outcome probed = Run(Adapter, ProbeCommand(input).arguments);
    QVERIFY(!probed.lines.join(u'\n').contains(QStringLiteral("Duration")));
    QVERIFY(!ReachedBy(listener));
    QStringList left{name, QStringLiteral("other.avi")};
    left.sort();
    QCOMPARE(EntriesOf(media), left);
}

// A relative name with a colon is a file, never an address: ffmpeg is given
// it as an absolute "file:" name.
void TestConfinement::namesThatLookLikeAddressesAreFiles_data()
{
    QTest::addColumn<QString>("name"); // PORT: the listener's port

    QTest::addRow("file named like an address") << "http:127.0.0.1:PORT.avi";
    QTest::addRow("path through a folder named http:") << "http:/127.0.0.1:PORT/clip.avi";
    QTest::addRow("other scheme") << "concat:clip.avi";
}

void TestConfinement::namesThatLookLikeAddressesAreFiles()
{
    QFETCH(QString, name);
    QTcpServer listener;
    QVERIFY(listener.listen(QHostAddress::LocalHost));
    name.replace(QStringLiteral("PORT"), QString::number(listener.serverPort()));
    const QString folder = newFolder();
    QVERIFY(QDir(folder).mkpath(QFileInfo(name).path()));
    QVERIFY(QFile::copy(m_clip, folder + u'/' + name));

    const Outcome probed = Run(Adapter, ProbeCommand(name).arguments, folder);
    QCOMPARE(probed.exitCode, 1); // a probe names no output, which ffmpeg then asks for
    const QString probeText = probed.lines.join(u'\n');
    QVERIFY2(probeText.contains(QStringLiteral("from '%1':").arg(name)), qPrintable(probeText));
    QVERIFY2(probeText.contains(QStringLiteral("Duration: 00:00:01")), qPrintable(probeText));

    const Outcome converted = Run(
        Adapter, ConvertCommand(name, QStringLiteral(" -c:v mpeg4"), QStringLiteral("http:out.avi")).arguments, folder);
    QCOMPARE(converted.exitCode, 0);
    QVERIFY(qAbs(TestMedia::ProbeDuration(folder + QStringLiteral("/http:out.avi")) - 1.0) < 0.3);
    QVERIFY(!ReachedBy(listener));
}

// A profile may add a second input and map it into the output: ffmpeg's own
// environment, copied so, holds nothing of the caller's.
void TestConfinement::environmentStaysOutside()
{
    const QString folder = newFolder();
    const QString output = folder + QStringLiteral("/environment.dat");
    const QString secret = QStringLiteral("only-the-caller-knows-this");
    const Outcome outcome =
        Run(Adapter,
            ConvertCommand(m_clip, QStringLiteral(" -f data -i /proc/self/environ -map 1 -c copy -f data"), output)
                .arguments,
            QString(), {{QStringLiteral("SECRET_TOKEN"), secret}, {QStringLiteral("TZ"), QStringLiteral("UTC")}});
    const QString joined = outcome.lines.join(u'\n');
    QCOMPARE(outcome.exitCode, 0);
    const QByteArray copied = ReadFile(output);
    QVERIFY2(!copied.isEmpty(), qPrintable(joined));
    QStringList names;
    for (const QByteArray& variable : copied.split('\0')) {
        if (!variable.isEmpty())
            names << QString::fromUtf8(variable.left(variable.indexOf('=')));
    }
    names.sort();
    QCOMPARE(names, (QStringList{"LC_ALL", "PATH", "TZ"}));
    QVERIFY(!copied.contains(secret.toUtf8()));
    QVERIFY(!copied.contains(QDir::homePath().toUtf8()));
}

// A local socket with a path (a session's bus, a service's control socket)
// is out of reach: a profile's second output "unix:…" cannot connect, and
// the listener hears nothing.
void TestConfinement::localSocketsAreRefused()
{
    const QString folder = newFolder();
    QLocalServer listener;
    listener.setSocketOptions(QLocalServer::WorldAccessOption);
    const QString socketPath = folder + QStringLiteral("/service.sock");
    QVERIFY(listener.listen(socketPath));
    const QString output = folder + QStringLiteral("/out.avi");
    const Outcome outcome = Run(
        Adapter, ConvertCommand(m_clip, QStringLiteral(" -c:v mpeg4 -f avi unix:%1 -c:v mpeg4").arg(socketPath), output)
                     .arguments);
    const QString joined = outcome.lines.join(u'\n');
    QVERIFY2(outcome.exitCode != 0, qPrintable(joined));
    QVERIFY(!listener.waitForNewConnection(300));
    QVERIFY(!listener.hasPendingConnections());
    QCOMPARE(EntriesOf(folder), QStringList{QStringLiteral("service.sock")});
}

// Every run's data is held to the bound; the knob for tests and operators
// lowers it and never raises it.
void TestConfinement::memoryBound_data()
{
    QTest::addColumn<QString>("knob"); // empty: not set
    QTest::addColumn<QString>("bound");

    QTest::addRow("as it comes") << ""
                                 << "16384";
    QTest::addRow("lowered") << "300"
                             << "300";
    QTest::addRow("not raised") << "1000000"
                                << "16384";
    QTest::addRow("not a number") << "lots"
                                  << "16384";
}

void TestConfinement::memoryBound()
{
    QFETCH(QString, knob);
    QFETCH(QString, bound);
    const QString program = newFolder();
    QVERIFY(QFile::copy(Adapter, program + QStringLiteral("/wmaspi.dll")));
    QVERIFY(QFile::copy(QStringLiteral(FW_STANDIN_FFMPEG_PATH), program + QStringLiteral("/ffmpeg")));
    const QString media = newFolder();
    const QString input = media + QStringLiteral("/in.avi");
    QVERIFY(WriteFile(input, "the input"));
    QMap<QString, QString> environment;
    if (!knob.isEmpty())
        environment.insert(QStringLiteral("FW_ENCODER_MEMORY_LIMIT_MB"), knob);
    const Outcome outcome =
        Run(program + QStringLiteral("/wmaspi.dll"),
            ConvertCommand(input, QString(), media + QStringLiteral("/out.avi")).arguments, QString(), environment);
    QVERIFY2(outcome.lines.contains(QStringLiteral("data bound: ") + bound), qPrintable(outcome.lines.join(u'\n')));
}

// A run that needs more than its bound fails, and says why in its last line.
void TestConfinement::runOverItsBoundFails()
{
    const QString folder = newFolder();
    // A picture of 4096x4096 posing as a video: its frame alone is 48 MiB.
    const QString input = folder + QStringLiteral("/picture.avi");
    QProcess maker;
    maker.start(QStringLiteral("ffmpeg"),
                {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"),
                 QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("color=c=blue:s=4096x4096"),
                 QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-f"), QStringLiteral("image2"),
                 QStringLiteral("-c:v"), QStringLiteral("png"), input});
    QVERIFY(maker.waitForFinished(RunTimeoutMs));
    QVERIFY(QFileInfo(input).size() > 0);
    const QString output = folder + QStringLiteral("/out.avi");
    const Outcome outcome = Run(Adapter, ConvertCommand(input, QStringLiteral(" -c:v mpeg4"), output).arguments,
                                QString(), {{QStringLiteral("FW_ENCODER_MEMORY_LIMIT_MB"), QStringLiteral("64")}});
    const QString joined = outcome.lines.join(u'\n');
    QVERIFY2(outcome.exitCode > 0, qPrintable(joined));
    QVERIFY2(outcome.lines.last().startsWith(
                 QStringLiteral("wmaspi: ffmpeg ran out of the memory a conversion may use (64 MiB)")),
             qPrintable(joined));
    QCOMPARE(EntriesOf(folder), QStringList{QStringLiteral("picture.avi")});
}

// The probe worker is handed path after path, so it may read any file the
// user may; a worker taken over by a hostile file still writes nothing,
// changes nothing and reaches no one. The stand-in confines itself by the
// adapter's own code for the worker and tries.
void TestConfinement::probeWorkerOnlyReads()
{
    if (LandlockAbi() == 0)
        QSKIP("This kernel has no Landlock to confine with.");
    QTemporaryDir home(QDir::homePath() + QStringLiteral("/framewright-confinement-XXXXXX"));
    QVERIFY(home.isValid());
    const QString secret = home.filePath(QStringLiteral("secret.txt"));
    QVERIFY(WriteFile(secret, "private"));
    const QString planted = home.filePath(QStringLiteral("planted.txt"));
    QTcpServer listener;
    QVERIFY(listener.listen(QHostAddress::LocalHost));

    const Outcome outcome =
        Run(QStringLiteral(FW_STANDIN_PROBEWORKER_PATH), {secret, planted, QString::number(listener.serverPort())});
    const QString joined = outcome.lines.join(u'\n');
    QCOMPARE(outcome.exitCode, 0);
    QVERIFY2(outcome.lines.value(0).startsWith(QStringLiteral("wmaspi: confined (Landlock ABI")), qPrintable(joined));
    const QStringList tries = outcome.lines.mid(1);
    QCOMPARE(tries.size(), 6);
    QVERIFY2(tries.at(0) == QStringLiteral("read: allowed"), qPrintable(joined));
    for (const QString& refused : tries.mid(1))
        QVERIFY2(refused.contains(QStringLiteral(": refused (")), qPrintable(joined));
    QVERIFY(!QFileInfo::exists(planted));
    QCOMPARE(ReadFile(secret), QByteArray("private"));
    QVERIFY(!ReachedBy(listener));
}

// The worker looks at a file's reader before it reads any of it: a
// playlist is left to ffmpeg (which refuses it in its own words) and what
// it names is never opened.
void TestConfinement::probeWorkerLeavesRefusedReadersToFfmpeg()
{
    QTcpServer listener;
    QVERIFY(listener.listen(QHostAddress::LocalHost));
    const QString media = newFolder();
    const QString playlist = media + QStringLiteral("/holiday.mp4");
    QVERIFY(WriteFile(playlist, QStringLiteral("#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:1,\n"
                                               "http://127.0.0.1:%1/seg.ts\n#EXT-X-ENDLIST\n")
                                    .arg(listener.serverPort())
                                    .toUtf8()));
    QProcess worker;
    worker.start(Adapter, {QStringLiteral("--probe-worker")});
    QVERIFY(worker.waitForStarted());
    worker.write(playlist.toUtf8() + '\0' + m_clip.toUtf8() + '\0');
    worker.closeWriteChannel();
    QVERIFY(worker.waitForFinished(RunTimeoutMs));
    const QStringList answers = QString::fromUtf8(worker.readAllStandardOutput())
                                    .split(u'\n', Qt::SkipEmptyParts)
                                    .filter(QRegularExpression(QStringLiteral("^done ")));
    QCOMPARE(answers, (QStringList{QStringLiteral("done unknown reader=hls"), QStringLiteral("done ok")}));
    QVERIFY(!ReachedBy(listener));
}

QTEST_GUILESS_MAIN(TestConfinement)
#include "tst_confinement.moc"
