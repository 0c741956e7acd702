// framewright-batch run as a user or a script runs it: as a process of its
// own, without a display, in a program directory of its own with the real
// encoder adapter and ffmpeg, on short clips made for the test. What it
// refuses, what it converts, how it reports, and how it stops.
#include "ProgramDir.h"
#include "TestMedia.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include <cmath>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace {

// Real conversions of short clips; generous for a loaded machine.
constexpr int RunTimeoutMs = 120000;

// Written with bare LF line ends and read back byte for byte: a program
// that released a store would have rewritten them with CR LF.
const QByteArray ClipProfile = "[Main]\nType=avi\nPara=4\n0=Video Codec\n1=Video Size\n2=Filter\n3=Audio Codec\n"
                               "[Video Codec]\nSort=1\ncmd=-c:v\nList=1\nCaption=MPEG-4,\nValue=mpeg4,\nIndex=0\n"
                               "[Video Size]\nSort=1\ncmd=-s\nList=1\n"
                               "Caption=Original Size,Custom Size,320x240,640x360,\nValue=,,320x240,640x360,\nIndex=0\n"
                               "[Filter]\nSort=3\ncmd=-vf\nList=0\nReadOnly=0\nCaption=\n"
                               "[Audio Codec]\nSort=2\ncmd=-c:a\nList=0\nReadOnly=1\nCaption=MP3\nValue=libmp3lame\n";
const QByteArray SmallProfile = "[Main]\nType=mp4\nPara=2\n0=Video Codec\n1=Audio Codec\n"
                                "[Video Codec]\nSort=1\ncmd=-c:v\nList=0\nReadOnly=1\nCaption=MPEG-4\nValue=mpeg4\n"
                                "[Audio Codec]\nSort=2\ncmd=-c:a\nList=0\nReadOnly=1\nCaption=AAC\nValue=aac\n";
// A list choice whose value would slip in switches of its own, and a free
// row whose text holds blanks.
const QByteArray SlyProfile = "[Main]\nType=avi\nPara=2\n0=Video Codec\n1=Title\n"
                              "[Video Codec]\nSort=1\ncmd=-c:v\nList=1\nCaption=MPEG-4,MPEG-4 fast,\n"
                              "Value=mpeg4,mpeg4 -y /tmp/planted.avi,\nIndex=0\n"
                              "[Title]\nSort=3\ncmd=-metadata\nList=0\nReadOnly=0\nCaption=title=Holiday\n";
const QByteArray BrokenProfile = "[Main]\nType=avi\nPara=1\n0=Size\n[Size]\nSort=1\ncmd=-s\nCaption=A,B,\nValue=a,b,\n"
                                 "Index=5\n";

struct Run {
    int exitCode = -1;
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    QByteArray out;
    QByteArray err;

    QStringList outLines() const { return QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts); }
};

// Every process whose command line mentions `text`: an encoder or ffmpeg
// that works on a file of the test's folders.
QStringList ProcessesMentioning(const QString& text)
{
    QStringList found;
    const QByteArray needle = text.toUtf8();
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isNumber = false;
        entry.toLongLong(&isNumber);
        if (!isNumber)
            continue;
        QFile file(QStringLiteral("/proc/") + entry + QStringLiteral("/cmdline"));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray commandLine = file.readAll();
        if (commandLine.contains(needle))
            found << entry + u' ' + QString::fromUtf8(commandLine).replace(QChar(0), u' ');
    }
    return found;
}

// Every file in a folder, hidden ones (an encoder's unfinished output) included.
QStringList FilesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

QList<QJsonObject> JsonEvents(const Run& run);

// The events of a JSON report without the progress, each with its task's
// index where it has one.
QStringList EventOrder(const Run& run)
{
    QStringList order;
    for (const QJsonObject& event : JsonEvents(run)) {
        QString entry = event.value(QStringLiteral("event")).toString();
        if (entry == QStringLiteral("progress"))
            continue;
        if (event.contains(QStringLiteral("index")))
            entry += u' ' + QString::number(event.value(QStringLiteral("index")).toInt());
        order << entry;
    }
    return order;
}

QList<QJsonObject> JsonEvents(const Run& run)
{
    QList<QJsonObject> events;
    for (const QString& line : run.outLines()) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(line.toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !document.isObject()) {
            qWarning().noquote() << "not a JSON object:" << line;
            return {};
        }
        events << document.object();
    }
    return events;
}

// A program directory holding framewright-batch itself, the real adapter
// behind a wrapper that writes down each run's arguments, two profiles and
// Preferences.ini.
struct BatchDir {
    ProgramDir dir;

    BatchDir()
    {
        const QString program = dir.path() + QStringLiteral("framewright-batch");
        QFile::copy(QStringLiteral(FW_BATCH_PATH), program);
        QFile(program).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        dir.installAdapter();
        QFile::rename(dir.encoderPath(), dir.path() + QStringLiteral("real-encoder"));
        // Each run's record is written at once, so that runs going on at
        // the same time do not mix their lines.
        dir.installFakeEncoder("#!/bin/sh\n"
                               "record=$(printf '%s\\n' \"$@\" '----')\n"
                               "printf '%s\\n' \"$record\" >> \"$(dirname \"$0\")/runs.log\"\n"
                               "exec \"$(dirname \"$0\")/real-encoder\" \"$@\"\n");
        dir.write(QStringLiteral("Profiles/Clip AVI.apf"), ClipProfile);
        dir.write(QStringLiteral("Profiles/Small MP4.apf"), SmallProfile);
        QDir().mkpath(outputFolder());
        setPreferences(0, outputFolder(), true);
    }

    QString program() const { return dir.path() + QStringLiteral("framewright-batch"); }
    QString outputFolder() const { return dir.path() + QStringLiteral("out/"); }
    QString logFolder() const { return dir.path() + QStringLiteral("logs/"); }

    void setPreferences(int profile, const QString& outputPath, bool overwrite) const
    {
        dir.write(QStringLiteral("Preferences.ini"),
                  QStringLiteral("[Main]\nProfile=%1\nOutput Path=%2\nOverwrite=%3\n")
                      .arg(profile)
                      .arg(outputPath)
                      .arg(overwrite ? 1 : 0)
                      .toUtf8());
    }

    // Preferences.ini and the profiles, byte for byte.
    QByteArray settings() const
    {
        return dir.read(QStringLiteral("Preferences.ini")) + dir.read(QStringLiteral("Profiles/Clip AVI.apf")) +
               dir.read(QStringLiteral("Profiles/Small MP4.apf")) + dir.read(QStringLiteral("Profiles/Worn Out.apf"));
    }

    // The convert runs of the encoder (those that start with "-y"), each as
    // its argument list.
    QList<QStringList> conversions() const
    {
        QList<QStringList> runs;
        QStringList current;
        for (const QString& line : QString::fromUtf8(dir.read(QStringLiteral("runs.log"))).split(u'\n')) {
            if (line == QStringLiteral("----")) {
                if (current.value(0) == QStringLiteral("-y"))
                    runs << current;
                current.clear();
            } else if (!line.isEmpty()) {
                current << line;
            }
        }
        return runs;
    }

    // The files the encoder was asked to probe ("-i" and the file alone),
    // once for each probe.
    QStringList probes() const
    {
        QStringList files;
        const QStringList lines = QString::fromUtf8(dir.read(QStringLiteral("runs.log"))).split(u'\n');
        for (qsizetype i = 0; i + 2 < lines.size(); ++i) {
            if ((i == 0 || lines.at(i - 1) == QStringLiteral("----")) && lines.at(i) == QStringLiteral("-i") &&
                lines.at(i + 2) == QStringLiteral("----"))
                files << QFileInfo(lines.at(i + 1)).fileName();
        }
        files.sort();
        return files;
    }

    // Started without any display: the program must need none.
    void start(QProcess& process, const QStringList& arguments) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const QString& name :
             {QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("QT_QPA_PLATFORM")})
            environment.remove(name);
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(dir.path());
        process.start(program(), arguments);
    }

    // As an ordinary user, who cannot write where root could: root runs the
    // program as nobody, everyone else runs it as themselves. The program
    // directory is opened to every user (and kept portable: writable).
    Run runAsOrdinaryUser(const QStringList& arguments) const
    {
        if (::geteuid() != 0)
            return run(arguments);
        QProcess chmod;
        chmod.start(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("a+rX"), dir.path()});
        chmod.waitForFinished();
        QFile::setPermissions(dir.path(), QFile::permissions(dir.path()) | QFile::WriteOther | QFile::WriteGroup);
        return run(arguments, {QStringLiteral("setpriv"), QStringLiteral("--reuid=nobody"),
                               QStringLiteral("--regid=nogroup"), QStringLiteral("--clear-groups")});
    }

    // Runs to its end; `wrapper` runs the program, when given.
    Run run(const QStringList& arguments, const QStringList& wrapper = {}) const
    {
        QProcess process;
        if (wrapper.isEmpty()) {
            start(process, arguments);
        } else {
            process.setWorkingDirectory(dir.path());
            process.start(wrapper.first(), wrapper.mid(1) + QStringList{program()} + arguments);
        }
        Run result;
        if (!process.waitForFinished(RunTimeoutMs)) {
            qWarning() << "framewright-batch did not end:" << arguments;
            process.kill();
            process.waitForFinished();
            return result;
        }
        result.exitCode = process.exitCode();
        result.exitStatus = process.exitStatus();
        result.out = process.readAllStandardOutput();
        result.err = process.readAllStandardError();
        return result;
    }
};

} // namespace

class TestBatchProgram : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void refusals_data();
    void refusals();
    void informationOnly_data();
    void informationOnly();
    void badFileAmongGood();
    void eachFileProbedOnce();
    void setReachesEncoder_data();
    void setReachesEncoder();
    void jsonEventsInOrder();
    void keepsWhatTheInputHolds();
    void targetSizeBesideItsEstimate();
    void logFolderEdges_data();
    void logFolderEdges();
    void outputFolderCheckedFirst_data();
    void outputFolderCheckedFirst();
    void remainingOnlyOnceKnown();
    void totalProgressOfEqualClips_data();
    void totalProgressOfEqualClips();
    void overwriteOrRename_data();
    void overwriteOrRename();
    void stopSignal_data();
    void stopSignal();
    void valuesStayValues();
    void inputsThatAreNoVideos();
    void noSuccessWithoutItsFile_data();
    void noSuccessWithoutItsFile();
    void unreadableSettingsFiles_data();
    void unreadableSettingsFiles();
    void severalAtOnceThenSkipExisting();
    void profileTypeStaysAnExtension_data();
    void profileTypeStaysAnExtension();
    void foldersSwappedMidBatch_data();
    void foldersSwappedMidBatch();
    void framesTooLargeAreRefused();
    void planConvertsNothing();
    void planEstimates_data();
    void planEstimates();

private:
    QString media(const QString& name) const { return m_media.path() + u'/' + name; }

    QTemporaryDir m_media;
};

void TestBatchProgram::initTestCase()
{
    QVERIFY(m_media.isValid());
    QVERIFY(QDir().mkpath(media(QStringLiteral("batch"))));
    QVERIFY(QDir().mkpath(media(QStringLiteral("no videos"))));
    QVERIFY(TestMedia::MakeClip(media(QStringLiteral("batch/good one.avi")), 2));
    QVERIFY(TestMedia::MakeClip(media(QStringLiteral("batch/good two.avi")), 2));
    // Not a video at all, with a video's name: ffmpeg refuses it.
    QFile bad(media(QStringLiteral("batch/bad.avi")));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write(QByteArray(8192, '\x5a'));
    bad.close();
    QVERIFY(TestMedia::MakeClip(media(QStringLiteral("long.avi")), 20));
    // Three files of one length, whose lengths only their runs tell.
    QVERIFY(QDir().mkpath(media(QStringLiteral("equal"))));
    QVERIFY(TestMedia::MakeClip(media(QStringLiteral("equal/a.avi")), 4));
    QVERIFY(QFile::copy(media(QStringLiteral("equal/a.avi")), media(QStringLiteral("equal/b.avi"))));
    QVERIFY(QFile::copy(media(QStringLiteral("equal/a.avi")), media(QStringLiteral("equal/c.avi"))));
    QFile note(media(QStringLiteral("no videos/note.txt")));
    QVERIFY(note.open(QIODevice::WriteOnly));
    note.close();
    QCOMPARE(::mkfifo(QFile::encodeName(media(QStringLiteral("pipe.avi"))).constData(), 0600), 0);
}

void TestBatchProgram::refusals_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    const QString good = media(QStringLiteral("batch/good one.avi"));
    QTest::addRow("unknown option") << QStringList{QStringLiteral("--frobnicate"), good}
                                    << QStringLiteral("Unknown option 'frobnicate'");
    QTest::addRow("no path") << QStringList{QStringLiteral("--json")} << QStringLiteral("No PATH given");
    QTest::addRow("overwrite and rename")
        << QStringList{QStringLiteral("--overwrite"), QStringLiteral("--rename"), good}
        << QStringLiteral("--overwrite and --rename cannot be given together");
    QTest::addRow("unknown profile") << QStringList{QStringLiteral("--profile"), QStringLiteral("Nope"), good}
                                     << QStringLiteral(
                                            "There is no profile \"Nope\". The profiles: \"Clip AVI\", \"Small MP4\", "
                                            "\"Worn Out\".");
    QTest::addRow("broken profile") << QStringList{QStringLiteral("--profile"), QStringLiteral("Worn Out"), good}
                                    << QStringLiteral("its parameter \"Size\" is broken");
    QTest::addRow("unknown row") << QStringList{QStringLiteral("--set"), QStringLiteral("Colour=red"), good}
                                 << QStringLiteral("The profile has no row \"Colour\". Its rows: \"Video Codec\", "
                                                   "\"Video Size\", \"Filter\", \"Audio Codec\".");
    QTest::addRow("not a choice") << QStringList{QStringLiteral("--set"), QStringLiteral("Video Size=huge"), good}
                                  << QStringLiteral("\"Video Size\" has no choice \"huge\". Its choices: \"Original "
                                                    "Size\", \"Custom Size\", \"320x240\", \"640x360\", or a size as "
                                                    "WIDTHxHEIGHT in place of \"Custom Size\".");
    QTest::addRow("custom size without a size")
        << QStringList{QStringLiteral("--set"), QStringLiteral("Video Size=Custom Size"), good}
        << QStringLiteral("\"Video Size\" takes the size itself, as WIDTHxHEIGHT");
    QTest::addRow("size with a blank") << QStringList{QStringLiteral("--set"), QStringLiteral("Video Size=1280x 720"),
                                                      good}
                                       << QStringLiteral("\"Video Size\" has no choice \"1280x 720\".");
    QTest::addRow("size with a sign") << QStringList{QStringLiteral("--set"), QStringLiteral("Video Size=+640x360"),
                                                     good}
                                      << QStringLiteral("\"Video Size\" has no choice \"+640x360\".");
    QTest::addRow("fixed row") << QStringList{QStringLiteral("--set"), QStringLiteral("audio codec=aac"), good}
                               << QStringLiteral("\"Audio Codec\" is fixed by the profile (\"MP3\") and cannot be set");
    QTest::addRow("set without a value") << QStringList{QStringLiteral("--set"), QStringLiteral("Filter"), good}
                                         << QStringLiteral("--set takes a row's name");
    QTest::addRow("missing input") << QStringList{good, media(QStringLiteral("gone.avi"))}
                                   << QStringLiteral("gone.avi\" names no file or folder");
    QTest::addRow("input of another type") << QStringList{media(QStringLiteral("no videos/note.txt"))}
                                           << QStringLiteral("note.txt\" is not a video file of an accepted type");
    QTest::addRow("input that is a pipe")
        << QStringList{media(QStringLiteral("pipe.avi"))} << QStringLiteral("pipe.avi\" is not a regular file");
    QTest::addRow("folder without videos")
        << QStringList{media(QStringLiteral("no videos"))} << QStringLiteral("Nothing to convert");
    QTest::addRow("output folder missing")
        << QStringList{QStringLiteral("--output"), media(QStringLiteral("nowhere")), good}
        << QStringLiteral("nowhere/\" does not exist");
    QTest::addRow("no runs at once") << QStringList{QStringLiteral("--jobs"), QStringLiteral("0"), good}
                                     << QStringLiteral("--jobs takes \"auto\" or a whole number from 1 to 256");
    QTest::addRow("runs at once not a number")
        << QStringList{QStringLiteral("--jobs=2x"), good} << QStringLiteral("not \"2x\"");
    QTest::addRow("empty profile name") << QStringList{QStringLiteral("--profile="), good}
                                        << QStringLiteral("--profile needs a value");
}

void TestBatchProgram::refusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    BatchDir batch;
    batch.dir.write(QStringLiteral("Profiles/Worn Out.apf"), BrokenProfile);
    const QByteArray settings = batch.settings();

    const Run run = batch.run(arguments);
    QCOMPARE(run.exitStatus, QProcess::NormalExit);
    QCOMPARE(run.exitCode, 2);
    const QString err = QString::fromUtf8(run.err);
    QVERIFY2(err.startsWith(QStringLiteral("framewright-batch: ")), qPrintable(err));
    QVERIFY2(err.contains(message), qPrintable(err));
    QVERIFY2(run.out.isEmpty(), run.out.constData());
    // Nothing converted, nothing written.
    QVERIFY(batch.conversions().isEmpty());
    QCOMPARE(FilesIn(batch.outputFolder()), QStringList());
    QCOMPARE(batch.settings(), settings);
}

void TestBatchProgram::informationOnly_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected");

    QTest::addRow("list profiles") << QStringList{QStringLiteral("--list-profiles")}
                                   << QStringLiteral("Clip AVI\nSmall MP4\n");
    QTest::addRow("show a profile after settings")
        << QStringList{QStringLiteral("--show-profile"), QStringLiteral("clip avi"), QStringLiteral("--set"),
                       QStringLiteral("VIDEO SIZE=640X360"), QStringLiteral("--set=Filter=hflip")}
        << QStringLiteral("Profile: Clip AVI\n"
                          "Output files: *.avi\n"
                          "\n"
                          "Video:\n"
                          "  Video Codec = MPEG-4\n"
                          "      choices: \"MPEG-4\"\n"
                          "      adds: -c:v mpeg4\n"
                          "  Video Size = 640x360\n"
                          "      choices: \"Original Size\", \"Custom Size\", \"320x240\", \"640x360\", or a size as "
                          "WIDTHxHEIGHT in place of \"Custom Size\"\n"
                          "      adds: -s 640x360\n"
                          "\n"
                          "Audio:\n"
                          "  Audio Codec = MP3\n"
                          "      fixed by the profile\n"
                          "      adds: -c:a libmp3lame\n"
                          "\n"
                          "Advanced:\n"
                          "  Filter = hflip\n"
                          "      any text\n"
                          "      adds: -vf hflip\n");
    QTest::addRow("version") << QStringList{QStringLiteral("--version")}
                             << QStringLiteral("framewright-batch (Framewright Batch Video Converter) 3.0\n");
}

void TestBatchProgram::informationOnly()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    BatchDir batch;
    const QByteArray settings = batch.settings();

    const Run run = batch.run(arguments);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(QString::fromUtf8(run.out), expected);
    QVERIFY(run.err.isEmpty());
    QCOMPARE(batch.settings(), settings);

    const Run help = batch.run({QStringLiteral("--help")});
    QCOMPARE(help.exitCode, 0);
    QVERIFY(help.out.startsWith("Usage: framewright-batch [options] PATH..."));
}

void TestBatchProgram::badFileAmongGood()
{
    BatchDir batch;
    const QByteArray settings = batch.settings();
    // The folder gives its files sorted by name: bad, good one, good two.
    const Run run = batch.run({QStringLiteral("--profile"), QStringLiteral("Clip AVI"), QStringLiteral("--output"),
                               batch.outputFolder(), QStringLiteral("--log-dir"), batch.logFolder(),
                               media(QStringLiteral("batch"))});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.isEmpty(), run.err.constData());

    QCOMPARE(FilesIn(batch.outputFolder()),
             (QStringList{QStringLiteral("good one.avi"), QStringLiteral("good two.avi")}));
    QVERIFY(qAbs(TestMedia::ProbeDuration(batch.outputFolder() + QStringLiteral("good one.avi")) - 2.0) < 0.3);
    QVERIFY(qAbs(TestMedia::ProbeDuration(batch.outputFolder() + QStringLiteral("good two.avi")) - 2.0) < 0.3);
    QCOMPARE(batch.conversions().size(), 3);

    // ffmpeg's own words on the bad file, in its log and in the report.
    const QString reason = QStringLiteral("bad.avi: Invalid data found when processing input");
    QCOMPARE(FilesIn(batch.logFolder()), (QStringList{QStringLiteral("bad.avi.log"), QStringLiteral("good one.avi.log"),
                                                      QStringLiteral("good two.avi.log")}));
    QVERIFY(batch.dir.read(QStringLiteral("logs/bad.avi.log")).contains(reason.toUtf8()));
    QVERIFY(batch.dir.read(QStringLiteral("logs/good one.avi.log")).contains("Output #0, avi"));
    // Not on a terminal: plain lines, one per event.
    const QStringList lines = run.outLines();
    QVERIFY2(lines.contains(QStringLiteral("[1/3] bad.avi Failed: ") + media(QStringLiteral("batch/")) + reason),
             qPrintable(lines.join(u'\n')));
    QVERIFY(lines.contains(QStringLiteral("[2/3] good one.avi Complete")));
    QVERIFY(lines.contains(QStringLiteral("[3/3] good two.avi Complete")));
    QVERIFY2(lines.last().contains(QStringLiteral(": 2 of 3 files converted, 1 failed.")), qPrintable(lines.last()));
    QVERIFY(!run.out.contains('\r'));
    QCOMPARE(batch.settings(), settings);
}

// A file of a type not accepted is probed to be let in; that probe is the
// one its conversion goes by, not a second one.
void TestBatchProgram::eachFileProbedOnce()
{
    BatchDir batch;
    batch.dir.copyShippedProfiles();
    const QString good = media(QStringLiteral("batch/good one.avi"));
    QVERIFY(QFile::copy(good, batch.dir.path() + QStringLiteral("in.avi")));
    QVERIFY(QFile::copy(good, batch.dir.path() + QStringLiteral("in.vid")));
    const Run run =
        batch.run({QStringLiteral("--profile"), QStringLiteral("AVI Video (MPEG-4 + MP3)"), QStringLiteral("--output"),
                   batch.outputFolder(), QStringLiteral("in.avi"), QStringLiteral("in.vid")});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(batch.conversions().size(), 2);
    const QStringList probed = batch.probes();
    QVERIFY2(probed.count(QStringLiteral("in.vid")) == 1, qPrintable(probed.join(u' ')));
    QVERIFY2(probed.count(QStringLiteral("in.avi")) <= 1, qPrintable(probed.join(u' ')));
}

void TestBatchProgram::setReachesEncoder_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("size");

    QTest::addRow("a caption") << QStringLiteral("Video Size=640x360") << QStringLiteral("640x360");
    QTest::addRow("name and caption in another case")
        << QStringLiteral("video size=320X240") << QStringLiteral("320x240");
    QTest::addRow("a custom size") << QStringLiteral("Video Size=400x300") << QStringLiteral("400x300");
}

void TestBatchProgram::setReachesEncoder()
{
    QFETCH(QString, setting);
    QFETCH(QString, size);
    BatchDir batch;
    const Run run = batch.run({QStringLiteral("--set"), setting, QStringLiteral("--log-dir"), batch.logFolder(),
                               media(QStringLiteral("batch/good one.avi"))});
    QCOMPARE(run.exitCode, 0);

    const QList<QStringList> conversions = batch.conversions();
    QCOMPARE(conversions.size(), 1);
    const QStringList& arguments = conversions.first();
    const qsizetype sizeSwitch = arguments.indexOf(QStringLiteral("-s"));
    QVERIFY2(sizeSwitch > 0, qPrintable(arguments.join(u' ')));
    QCOMPARE(arguments.value(sizeSwitch + 1), size);
    QCOMPARE(arguments.last(), batch.outputFolder() + QStringLiteral("good one.avi"));
    // ffmpeg made a picture of that size.
    const QByteArray log = batch.dir.read(QStringLiteral("logs/good one.avi.log"));
    const QByteArray written = log.mid(log.indexOf("Output #0"));
    QVERIFY2(written.contains(", " + size.toUtf8()), written.constData());
}

void TestBatchProgram::jsonEventsInOrder()
{
    BatchDir batch;
    // Nothing but --json: the profile (the second one) and the output folder
    // come from Preferences.ini; the files from a list file.
    batch.setPreferences(1, batch.outputFolder(), true);
    const QString list =
        batch.dir.write(QStringLiteral("files.tmp"), (media(QStringLiteral("batch/good one.avi")) + u'\n' +
                                                      media(QStringLiteral("batch/good two.avi")) + u'\n')
                                                         .toUtf8());
    const Run run = batch.run({QStringLiteral("--json"), list});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.err.isEmpty(), run.err.constData());

    const QList<QJsonObject> events = JsonEvents(run);
    QVERIFY(!events.isEmpty());
    // One entry an event, a run of progress events as one.
    QStringList order;
    int percent = 0;
    for (const QJsonObject& event : events) {
        const QString name = event.value(QStringLiteral("event")).toString();
        QString entry = name;
        if (event.contains(QStringLiteral("index")))
            entry += u' ' + QString::number(event.value(QStringLiteral("index")).toInt());
        if (name == QStringLiteral("progress")) {
            // Within a task the bar never goes back.
            const int current = event.value(QStringLiteral("percent")).toInt();
            QVERIFY(current >= percent && current <= 100);
            percent = current;
            if (order.last() == entry)
                continue;
            // Progress belongs to the task that has started.
            QCOMPARE(order.last(), QString(entry).replace(QStringLiteral("progress"), QStringLiteral("task-started")));
        } else if (name == QStringLiteral("task-started")) {
            percent = 0;
        } else if (name == QStringLiteral("task-finished")) {
            entry += u' ' + event.value(QStringLiteral("status")).toString();
            const QString output = event.value(QStringLiteral("output")).toString();
            QCOMPARE(QFileInfo(output).path() + u'/', batch.outputFolder());
            QVERIFY2(output.endsWith(QStringLiteral(".mp4")) && QFileInfo(output).isFile(), qPrintable(output));
        }
        order << entry;
    }
    // A short clip may be converted before any progress is read.
    order.removeAll(QStringLiteral("progress 0"));
    order.removeAll(QStringLiteral("progress 1"));
    QCOMPARE(order, (QStringList{QStringLiteral("batch-started"), QStringLiteral("task-started 0"),
                                 QStringLiteral("task-finished 0 Complete"), QStringLiteral("task-started 1"),
                                 QStringLiteral("task-finished 1 Complete"), QStringLiteral("batch-finished")}));
    QCOMPARE(events.first().value(QStringLiteral("profile")).toString(), QStringLiteral("Small MP4"));
    QCOMPARE(events.first().value(QStringLiteral("tasks")).toInt(), 2);
    const QJsonObject& last = events.last();
    QCOMPARE(last.value(QStringLiteral("end")).toString(), QStringLiteral("completed"));
    QCOMPARE(last.value(QStringLiteral("converted")).toInt(), 2);
    QCOMPARE(last.value(QStringLiteral("failed")).toInt(), 0);
    QCOMPARE(last.value(QStringLiteral("tasks")).toInt(), 2);
}

namespace {

// Runs ffmpeg; the whole of its error text when it fails.
QString RunFfmpeg(const QStringList& arguments)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{"-nostdin", "-v", "error", "-y"} + arguments);
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
        return QStringLiteral("ffmpeg failed: ") + QString::fromLocal8Bit(ffmpeg.readAllStandardError());
    return QString();
}

// ffprobe's word on each stream of `path`: its codec, type, size and language.
QStringList StreamsOf(const QString& path)
{
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"),
                {"-v", "error", "-show_entries", "stream=codec_type,codec_name,width,height:stream_tags=language",
                 "-of", "compact=p=0:nk=1", path});
    probe.waitForFinished(30000);
    QStringList streams;
    for (const QString& line : QString::fromUtf8(probe.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts))
        streams << line.split(u'|').join(u' ').simplified();
    return streams;
}

} // namespace

// A film with two languages and subtitles, at an odd size, through a shipped
// profile with every frame deinterlaced: both tracks keep their languages,
// the subtitles become the container's own, the odd line is cut and the
// deinterlacer runs in the same chain; the decisions are told.
void TestBatchProgram::keepsWhatTheInputHolds()
{
    BatchDir batch;
    batch.dir.copyShippedProfiles();
    const QString srt = batch.dir.write(QStringLiteral("in/sub.srt"), "1\n00:00:00,200 --> 00:00:01,000\nHi\n\n");
    const QString input = batch.dir.path() + QStringLiteral("in/film.mkv");
    const QString made = RunFfmpeg({"-f",
                                    "lavfi",
                                    "-i",
                                    "testsrc=s=1366x767:r=25:d=1",
                                    "-f",
                                    "lavfi",
                                    "-i",
                                    "sine=f=440:d=1",
                                    "-f",
                                    "lavfi",
                                    "-i",
                                    "sine=f=660:d=1",
                                    "-i",
                                    srt,
                                    "-map",
                                    "0",
                                    "-map",
                                    "1",
                                    "-map",
                                    "2",
                                    "-map",
                                    "3",
                                    "-c:v",
                                    "mpeg4",
                                    "-c:a",
                                    "aac",
                                    "-c:s",
                                    "srt",
                                    "-metadata:s:a:0",
                                    "language=eng",
                                    "-metadata:s:a:1",
                                    "language=fre",
                                    "-metadata:s:s:0",
                                    "language=eng",
                                    input});
    QVERIFY2(made.isEmpty(), qPrintable(made));

    const Run run =
        batch.run({QStringLiteral("--json"), QStringLiteral("--profile"), QStringLiteral("MP4 Video (H.264 + AAC)"),
                   QStringLiteral("--set"), QStringLiteral("Deinterlace=Yes"), QStringLiteral("--set"),
                   QStringLiteral("Encoding Speed=Ultrafast"), input});
    QVERIFY2(run.exitCode == 0, run.out.constData());
    const QStringList expected{"h264 video 1366 766 und", "aac audio eng", "aac audio fre",
                               "mov_text subtitle N/A N/A eng"};
    QCOMPARE(StreamsOf(batch.outputFolder() + QStringLiteral("film.mp4")), expected);

    // One chain with both filters reached ffmpeg.
    const QStringList arguments = batch.conversions().value(0);
    QCOMPARE(arguments.count(QStringLiteral("-vf")), 1);
    QCOMPARE(arguments.value(arguments.indexOf(QStringLiteral("-vf")) + 1),
             QStringLiteral("scale=trunc(iw/2)*2:trunc(ih/2)*2,yadif"));

    QStringList decisions;
    for (const QJsonObject& event : JsonEvents(run)) {
        if (event.value(QStringLiteral("event")).toString() == QStringLiteral("task-started")) {
            for (const QJsonValue& line : event.value(QStringLiteral("decisions")).toArray())
                decisions << line.toString();
        }
    }
    for (const char* line : {"Kept: audio track 0:2 (aac, fre)", "Kept: subtitle track 0:3 (subrip, eng) as mov_text",
                             "Deinterlace: Yes, the input is progressive: every frame is deinterlaced"})
        QVERIFY2(decisions.contains(QLatin1String(line)), qPrintable(decisions.join(u'\n')));
}

// A quality target, a typed one too, set from the command line: the file
// converts at the value found, and its end says the size beside the
// estimate the samples gave.
void TestBatchProgram::targetSizeBesideItsEstimate()
{
    BatchDir batch;
    batch.dir.copyShippedProfiles();
    const Run run =
        batch.run({QStringLiteral("--json"), QStringLiteral("--profile"), QStringLiteral("MP4 Video (H.264 + AAC)"),
                   QStringLiteral("--set"), QStringLiteral("Quality=Target"), QStringLiteral("--set"),
                   QStringLiteral("Target Quality=0.955"), QStringLiteral("--set"),
                   QStringLiteral("Encoding Speed=Ultrafast"), media(QStringLiteral("batch/good one.avi"))});
    QVERIFY2(run.exitCode == 0, run.out.constData());
    // The samples are cut first; the conversion comes last.
    QVERIFY(batch.conversions().size() > 1);
    const QStringList arguments = batch.conversions().constLast();
    QVERIFY(!arguments.contains(QStringLiteral("-target-quality")));
    // The value found, whole or with a fraction (x264 takes half steps).
    QVERIFY(arguments.value(arguments.indexOf(QStringLiteral("-crf")) + 1).toDouble() > 0);
    bool finished = false;
    for (const QJsonObject& event : JsonEvents(run)) {
        if (event.value(QStringLiteral("event")).toString() != QStringLiteral("task-finished"))
            continue;
        finished = true;
        QCOMPARE(event.value(QStringLiteral("bytes")).toInteger(),
                 QFileInfo(batch.outputFolder() + QStringLiteral("good one.mp4")).size());
        QVERIFY(event.value(QStringLiteral("estimatedBytes")).toInteger() > 0);
        QVERIFY(event.value(QStringLiteral("estimatedSeconds")).toDouble() > 0);
    }
    QVERIFY(finished);
}

// The log folder may be shared: whatever holds a log's name that is not a
// regular file is left as it is, and told of once; the file converts.
void TestBatchProgram::logFolderEdges_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("reason");
    QTest::addRow("two inputs of one name") << "same name" << QString();
    QTest::addRow("a folder that cannot be made") << "cannot make" << QString();
    QTest::addRow("a link to a device") << "device link"
                                        << "it is a link, and a log is never written through one";
    QTest::addRow("a link to someone's file") << "file link"
                                              << "it is a link, and a log is never written through one";
    QTest::addRow("a link to nothing") << "dangling"
                                       << "it is a link, and a log is never written through one";
    // Nothing reads it: opened as a log, it would hold the batch for good.
    QTest::addRow("a pipe") << "pipe"
                            << "it is a pipe, not a regular file";
    QTest::addRow("a second name of someone's file")
        << "hard link"
        << "the file has other names (hard links), which would be written too";
}

void TestBatchProgram::logFolderEdges()
{
    QFETCH(QString, how);
    QFETCH(QString, reason);
    BatchDir batch;
    const QString first = media(QStringLiteral("batch/good one.avi"));
    const QString second = batch.dir.path() + QStringLiteral("other/good one.avi");
    QVERIFY(QDir().mkpath(batch.dir.path() + QStringLiteral("other")));
    QVERIFY(QFile::copy(first, second));
    QString logs = batch.logFolder();
    QStringList inputs{first};
    if (how == QStringLiteral("same name")) {
        inputs << second;
    } else if (how == QStringLiteral("cannot make")) {
        // Below a file, where no folder can be.
        logs = batch.dir.path() + QStringLiteral("Preferences.ini/logs");
    }
    const QString logName = logs + QStringLiteral("good one.avi.log");
    const QString someones = batch.dir.write(QStringLiteral("private/notes.txt"), "someone's own file");
    if (how != QStringLiteral("cannot make"))
        QVERIFY(QDir().mkpath(logs));
    if (how == QStringLiteral("device link"))
        QVERIFY(QFile::link(QStringLiteral("/dev/full"), logName));
    else if (how == QStringLiteral("file link"))
        QVERIFY(QFile::link(someones, logName));
    else if (how == QStringLiteral("dangling"))
        QVERIFY(QFile::link(batch.dir.path() + QStringLiteral("private/planted.log"), logName));
    else if (how == QStringLiteral("pipe"))
        QCOMPARE(::mkfifo(QFile::encodeName(logName).constData(), 0600), 0);
    else if (how == QStringLiteral("hard link"))
        QCOMPARE(::link(QFile::encodeName(someones).constData(), QFile::encodeName(logName).constData()), 0);

    const Run run = batch.run(QStringList{QStringLiteral("--json"), QStringLiteral("--log-dir"), logs} + inputs);
    if (how == QStringLiteral("cannot make")) {
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains("The log folder") && run.err.contains("cannot be created"), run.err.constData());
        QCOMPARE(batch.conversions().size(), 0);
        QVERIFY(run.out.isEmpty());
        return;
    }
    QCOMPARE(run.exitCode, 0);
    const QList<QJsonObject> events = JsonEvents(run);
    QStringList logFiles;
    bool eachNamesItsLog = true;
    for (const QJsonObject& event : events) {
        if (event.value(QStringLiteral("event")).toString() == QStringLiteral("task-finished")) {
            logFiles << event.value(QStringLiteral("log")).toString();
            eachNamesItsLog = eachNamesItsLog && event.contains(QStringLiteral("log"));
        }
    }
    QCOMPARE(logFiles.size(), inputs.size());
    if (how == QStringLiteral("same name")) {
        QVERIFY2(run.err.isEmpty(), run.err.constData());
        QVERIFY(eachNamesItsLog);
        QCOMPARE(FilesIn(logs),
                 (QStringList{QStringLiteral("good one.avi.log"), QStringLiteral("good one.avi_2.log")}));
        QCOMPARE(logFiles,
                 (QStringList{logs + QStringLiteral("good one.avi.log"), logs + QStringLiteral("good one.avi_2.log")}));
        // Each log is its own input's, neither written over by the other.
        const QByteArray one = batch.dir.read(QStringLiteral("logs/good one.avi.log"));
        const QByteArray two = batch.dir.read(QStringLiteral("logs/good one.avi_2.log"));
        QVERIFY2(one.contains(first.toUtf8()) && !one.contains(second.toUtf8()), one.constData());
        QVERIFY2(two.contains(second.toUtf8()) && !two.contains(first.toUtf8()), two.constData());
    } else {
        // The conversion is not given up for its log; the log's loss is
        // told once, with the reason, and no log is named in the report.
        QCOMPARE(FilesIn(batch.outputFolder()), QStringList{QStringLiteral("good one.avi")});
        QCOMPARE(QString::fromUtf8(run.err),
                 QStringLiteral("framewright-batch: The log \"%1\" cannot be written: %2\n").arg(logName, reason));
        QCOMPARE(logFiles, QStringList{QString()});
        QVERIFY(!eachNamesItsLog);
        // What the name led to is as it was, and nothing was made there.
        QCOMPARE(batch.dir.read(QStringLiteral("private/notes.txt")), QByteArray("someone's own file"));
        QCOMPARE(FilesIn(batch.dir.path() + QStringLiteral("private")), QStringList{QStringLiteral("notes.txt")});
        QFileInfo held(logName);
        QCOMPARE(held.isSymLink(), how != QStringLiteral("pipe") && how != QStringLiteral("hard link"));
    }
}

// A folder that no output can go into is one message before anything runs,
// not a failure for every file: the output folder, and with --keep-tree the
// subfolders it would make, as far as they are there.
void TestBatchProgram::outputFolderCheckedFirst_data()
{
    QTest::addColumn<QString>("output");   // below the program directory
    QTest::addColumn<QString>("prepared"); // what is made there first
    QTest::addColumn<bool>("keepTree");
    QTest::addColumn<QString>("message");

    QTest::addRow("a folder that is not there") << "nowhere"
                                                << "" << false << "The output folder \"%1nowhere/\" does not exist.";
    QTest::addRow("a file") << "alpha.mp4"
                            << "file" << false << "The output path \"%1alpha.mp4\" is not a folder.";
    QTest::addRow("a folder this user cannot write")
        << "locked"
        << "locked" << false << "The output folder \"%1locked/\" cannot be written into.";
    QTest::addRow("--keep-tree, a file where a subfolder goes")
        << "out"
        << "out/batch" << true << "The output path \"%1out/batch\" is not a folder.";
    QTest::addRow("--keep-tree, a subfolder this user cannot write")
        << "out"
        << "out/batch/locked" << true << "The output folder \"%1out/batch/\" cannot be written into.";
}

void TestBatchProgram::outputFolderCheckedFirst()
{
    QFETCH(QString, output);
    QFETCH(QString, prepared);
    QFETCH(bool, keepTree);
    QFETCH(QString, message);
    BatchDir batch;
    const QString top = batch.dir.path();
    // The output folder itself is this user's to write into.
    QVERIFY(QFile::setPermissions(batch.outputFolder(), QFile::Permissions(0x7777)));
    if (prepared == QStringLiteral("file")) {
        batch.dir.write(output, "a video");
    } else if (prepared.endsWith(QStringLiteral("locked"))) {
        // Read and entered by all, written by none but root.
        const QString locked = prepared == QStringLiteral("locked") ? top + prepared : top + QFileInfo(prepared).path();
        QVERIFY(QDir().mkpath(locked));
        QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                                                  QFile::ReadOther | QFile::ExeOther));
    } else if (!prepared.isEmpty()) {
        batch.dir.write(prepared, "not a folder");
    }
    // Three files of a folder, the tree's subfolder "batch" below the one
    // named, so that --keep-tree puts them into out/batch.
    QVERIFY(QFile::setPermissions(m_media.path(), QFile::permissions(m_media.path()) | QFile::ReadOther |
                                                      QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup));
    QStringList arguments{QStringLiteral("--output"), top + output};
    if (keepTree)
        arguments << QStringLiteral("--recursive") << QStringLiteral("--keep-tree") << m_media.path();
    else
        arguments << media(QStringLiteral("batch"));

    const Run run = batch.runAsOrdinaryUser(arguments);
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(QString::fromUtf8(run.err), QStringLiteral("framewright-batch: ") + message.arg(top) + u'\n');
    QVERIFY2(run.out.isEmpty(), run.out.constData());
    QVERIFY(batch.conversions().isEmpty());
}

// The time left is not known before some of the batch is done: the report
// leaves it out rather than saying 0. A file that fails before its length
// is known leaves the total where it was.
void TestBatchProgram::remainingOnlyOnceKnown()
{
    BatchDir batch;
    const Run run = batch.run({QStringLiteral("--json"), media(QStringLiteral("batch/bad.avi")),
                               media(QStringLiteral("batch/good one.avi"))});
    QCOMPARE(run.exitCode, 1);
    QList<QJsonObject> finished;
    for (const QJsonObject& event : JsonEvents(run)) {
        const QString name = event.value(QStringLiteral("event")).toString();
        if (name == QStringLiteral("task-finished"))
            finished << event;
        if (name != QStringLiteral("task-finished") && name != QStringLiteral("progress"))
            continue;
        const QString where = QString::fromUtf8(QJsonDocument(event).toJson(QJsonDocument::Compact));
        const int total = event.value(QStringLiteral("totalPercent")).toInt();
        if (total == 0)
            QVERIFY2(!event.contains(QStringLiteral("remaining")), qPrintable(where));
        if (name == QStringLiteral("progress") && event.value(QStringLiteral("elapsed")).toInteger() == 0)
            QVERIFY2(!event.contains(QStringLiteral("remaining")), qPrintable(where));
    }
    QCOMPARE(finished.size(), 2);
    QCOMPARE(finished.first().value(QStringLiteral("status")).toString(), QStringLiteral("Failed"));
    QCOMPARE(finished.first().value(QStringLiteral("totalPercent")).toInt(), 0);
    QVERIFY(!finished.first().contains(QStringLiteral("remaining")));
    QCOMPARE(finished.last().value(QStringLiteral("totalPercent")).toInt(), 100);
    QCOMPARE(finished.last().value(QStringLiteral("remaining")).toInteger(-1), 0);
}

// The lengths of the files come from their own runs; the total must neither
// run ahead of the batch nor go back when a length becomes known. Two at
// once, the first end adds to its own third what the other run has reported
// by then, which for clips this short may be nothing yet.
void TestBatchProgram::totalProgressOfEqualClips_data()
{
    QTest::addColumn<QStringList>("jobs");
    QTest::addColumn<int>("firstEndLeast");
    QTest::addColumn<int>("firstEndMost");
    QTest::addRow("one after another") << QStringList() << 23 << 43;
    QTest::addRow("two at once") << QStringList{QStringLiteral("--jobs"), QStringLiteral("2")} << 23 << 90;
}

void TestBatchProgram::totalProgressOfEqualClips()
{
    QFETCH(QStringList, jobs);
    QFETCH(int, firstEndLeast);
    QFETCH(int, firstEndMost);

    BatchDir batch;
    const Run run = batch.run(jobs + QStringList{QStringLiteral("--json"), media(QStringLiteral("equal"))});
    QCOMPARE(run.exitCode, 0);
    const QList<QJsonObject> events = JsonEvents(run);
    QVERIFY(!events.isEmpty());

    int total = 0;
    int finished = 0;
    for (const QJsonObject& event : events) {
        const QString name = event.value(QStringLiteral("event")).toString();
        if (name != QStringLiteral("progress") && name != QStringLiteral("task-finished"))
            continue;
        const QString where = QString::fromUtf8(QJsonDocument(event).toJson(QJsonDocument::Compact));
        QVERIFY2(event.contains(QStringLiteral("totalPercent")), qPrintable(where));
        const int percent = event.value(QStringLiteral("totalPercent")).toInt();
        // Without a pace there is no estimate.
        QVERIFY2(percent > 0 || !event.contains(QStringLiteral("remaining")), qPrintable(where));
        const qint64 remaining = event.value(QStringLiteral("remaining")).toInteger(-1);
        QVERIFY2(percent >= total, qPrintable(where));
        total = percent;
        if (name == QStringLiteral("task-finished")) {
            ++finished;
            if (finished == 1)
                QVERIFY2(percent >= firstEndLeast && percent <= firstEndMost, qPrintable(where));
            if (finished == 3) {
                QCOMPARE(percent, 100);
                QCOMPARE(remaining, 0);
            }
        }
        if (finished < 3)
            QVERIFY2(percent < 100, qPrintable(where));
    }
    QCOMPARE(finished, 3);
}

void TestBatchProgram::overwriteOrRename_data()
{
    QTest::addColumn<bool>("storedOverwrite");
    QTest::addColumn<QStringList>("flags");
    QTest::addColumn<QString>("holder"); // what holds the output name before the run
    QTest::addColumn<QString>("output");

    QTest::addRow("stored: rename") << false << QStringList{} << "file" << QStringLiteral("good one_1.avi");
    QTest::addRow("stored: rename; --overwrite")
        << false << QStringList{QStringLiteral("--overwrite")} << "file" << QStringLiteral("good one.avi");
    QTest::addRow("stored: overwrite") << true << QStringList{} << "file" << QStringLiteral("good one.avi");
    QTest::addRow("stored: overwrite; --rename")
        << true << QStringList{QStringLiteral("--rename")} << "file" << QStringLiteral("good one_1.avi");
    // A link is replaced, never written through; a name that holds no
    // regular file is never replaced at all.
    QTest::addRow("overwrite a link to a file elsewhere")
        << true << QStringList{} << "link" << QStringLiteral("good one.avi");
    QTest::addRow("rename past a dangling link")
        << false << QStringList{} << "dangling" << QStringLiteral("good one_1.avi");
    QTest::addRow("overwrite, a dangling link")
        << true << QStringList{} << "dangling" << QStringLiteral("good one_1.avi");
    QTest::addRow("overwrite, a folder") << true << QStringList{} << "folder" << QStringLiteral("good one_1.avi");
}

void TestBatchProgram::overwriteOrRename()
{
    QFETCH(bool, storedOverwrite);
    QFETCH(QStringList, flags);
    QFETCH(QString, holder);
    QFETCH(QString, output);
    BatchDir batch;
    batch.setPreferences(0, batch.outputFolder(), storedOverwrite);
    const QString name = batch.outputFolder() + QStringLiteral("good one.avi");
    const QString elsewhere = batch.dir.write(QStringLiteral("elsewhere/keep.avi"), "the user's own file");
    if (holder == QStringLiteral("file"))
        batch.dir.write(QStringLiteral("out/good one.avi"), "an earlier output");
    else if (holder == QStringLiteral("link"))
        QVERIFY(QFile::link(elsewhere, name));
    else if (holder == QStringLiteral("dangling"))
        QVERIFY(QFile::link(batch.dir.path() + QStringLiteral("nowhere.avi"), name));
    else
        QVERIFY(QDir().mkpath(name));

    const Run run = batch.run(flags + QStringList{media(QStringLiteral("batch/good one.avi"))});
    QCOMPARE(run.exitCode, 0);
    const QList<QStringList> conversions = batch.conversions();
    QCOMPARE(conversions.size(), 1);
    QCOMPARE(conversions.first().last(), batch.outputFolder() + output);
    QVERIFY(TestMedia::ProbeDuration(batch.outputFolder() + output) > 1.5);
    QCOMPARE(batch.dir.read(QStringLiteral("elsewhere/keep.avi")), QByteArray("the user's own file"));
    if (holder == QStringLiteral("dangling"))
        QVERIFY(QFileInfo(name).isSymLink());
}

void TestBatchProgram::stopSignal_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<int>("exitCode");

    QTest::addColumn<bool>("pipeAsLog");

    QTest::addRow("Ctrl-C") << int(SIGINT) << 130 << false;
    QTest::addRow("SIGTERM") << int(SIGTERM) << 143 << false;
    // A dropped ssh session.
    QTest::addRow("SIGHUP") << int(SIGHUP) << 129 << false;
    // A pipe named as the file's log holds nothing up.
    QTest::addRow("SIGTERM, a pipe where the log goes") << int(SIGTERM) << 143 << true;
}

void TestBatchProgram::stopSignal()
{
    QFETCH(int, signalNumber);
    QFETCH(int, exitCode);
    QFETCH(bool, pipeAsLog);
    BatchDir batch;
    QStringList logs;
    if (pipeAsLog) {
        QVERIFY(QDir().mkpath(batch.logFolder()));
        QCOMPARE(::mkfifo(QFile::encodeName(batch.logFolder() + QStringLiteral("long.avi.log")).constData(), 0600), 0);
        logs << QStringLiteral("--log-dir") << batch.logFolder();
    }
    // The filter holds the encoder to the clip's own pace: 20 s of work.
    QProcess process;
    batch.start(process,
                logs + QStringList{QStringLiteral("--json"), QStringLiteral("--set"), QStringLiteral("Filter=realtime"),
                                   media(QStringLiteral("long.avi")), media(QStringLiteral("batch/good one.avi"))});
    QByteArray out;
    QTRY_VERIFY_WITH_TIMEOUT((out += process.readAllStandardOutput()).contains("\"event\":\"progress\""), 30000);
    QCOMPARE(FilesIn(batch.outputFolder()).size(), 1); // the unfinished output

    ::kill(pid_t(process.processId()), signalNumber);
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), exitCode);
    out += process.readAllStandardOutput();

    QCOMPARE(FilesIn(batch.outputFolder()), QStringList());
    QCOMPARE(batch.conversions().size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(ProcessesMentioning(batch.dir.path()), QStringList(), 5000);
    const QStringList lines = QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts);
    QVERIFY(lines.size() >= 2);
    QVERIFY2(lines.at(lines.size() - 2).contains(QStringLiteral("\"status\":\"Stop\"")),
             qPrintable(lines.at(lines.size() - 2)));
    QVERIFY2(lines.last().contains(QStringLiteral("\"end\":\"stopped\"")), qPrintable(lines.last()));
}

// Each value reaches the encoder as one argument: a choice of the profile
// that would pass several is refused, and text typed into a free row stays
// one argument, whatever it holds. --show-profile shows what every row adds.
void TestBatchProgram::valuesStayValues()
{
    BatchDir batch;
    batch.dir.write(QStringLiteral("Profiles/Sly AVI.apf"), SlyProfile);
    const QString good = media(QStringLiteral("batch/good one.avi"));

    const Run shown = batch.run({QStringLiteral("--show-profile"), QStringLiteral("Sly AVI"), QStringLiteral("--set"),
                                 QStringLiteral("Title=title=My holiday")});
    QCOMPARE(shown.exitCode, 0);
    const QString shownText = QString::fromUtf8(shown.out);
    QVERIFY2(shownText.contains(QStringLiteral("  Video Codec = MPEG-4\n      choices: \"MPEG-4\", \"MPEG-4 fast\"\n"
                                               "      adds: -c:v mpeg4\n")),
             qPrintable(shownText));
    QVERIFY2(shownText.contains(QStringLiteral("  Title = title=My holiday\n      any text\n"
                                               "      adds: -metadata \"title=My holiday\"\n")),
             qPrintable(shownText));

    const Run sly = batch.run({QStringLiteral("--profile"), QStringLiteral("Sly AVI"), QStringLiteral("--set"),
                               QStringLiteral("Video Codec=MPEG-4 fast"), good});
    QCOMPARE(sly.exitCode, 2);
    QVERIFY2(sly.err.contains("the value \"mpeg4 -y /tmp/planted.avi\" of its row \"Video Codec\" is more than one "
                              "word"),
             sly.err.constData());
    QVERIFY(batch.conversions().isEmpty());

    // Typed text with blanks and switches in it is the title, nothing more.
    const QString planted = batch.outputFolder() + QStringLiteral("planted.avi");
    const QString title = QStringLiteral("title=My holiday -y ") + planted;
    const Run typed = batch.run({QStringLiteral("--profile"), QStringLiteral("Sly AVI"), QStringLiteral("--set"),
                                 QStringLiteral("Title=") + title, good});
    QCOMPARE(typed.exitCode, 0);
    QCOMPARE(FilesIn(batch.outputFolder()), QStringList{QStringLiteral("good one.avi")});
    const QStringList arguments = batch.conversions().value(0);
    QCOMPARE(arguments.value(arguments.indexOf(QStringLiteral("-metadata")) + 1), title);
    QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/planted.avi")));
}

// A playlist or a concat list named like a video, and a name that looks
// like an address: the first two fail with the reason and nothing of the
// files they name, the third is converted as the local file it is, and
// nothing reaches the network. A pipe inside a folder is passed over.
void TestBatchProgram::inputsThatAreNoVideos()
{
    QTcpServer listener;
    QVERIFY(listener.listen(QHostAddress::LocalHost));
    BatchDir batch;
    const QString port = QString::number(listener.serverPort());
    const QString good = media(QStringLiteral("batch/good one.avi"));
    batch.dir.write(QStringLiteral("in/holiday.mp4"),
                    ("#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:2,\n" + good + "\n#EXT-X-ENDLIST\n").toUtf8());
    batch.dir.write(QStringLiteral("in/list.mov"), "ffconcat version 1.0\nfile 'kept.avi'\n");
    QVERIFY(QFile::copy(good, batch.dir.path() + QStringLiteral("in/kept.avi")));
    QCOMPARE(::mkfifo(QFile::encodeName(batch.dir.path() + QStringLiteral("pipe")).constData(), 0600), 0);
    QVERIFY(QFile::link(batch.dir.path() + QStringLiteral("pipe"), batch.dir.path() + QStringLiteral("in/stuck.avi")));
    const QString addressLike = QStringLiteral("http:127.0.0.1:%1.avi").arg(port);
    QVERIFY(QFile::copy(good, batch.dir.path() + addressLike));

    // Relative names start from the working folder, the program directory.
    const Run run = batch.run({QStringLiteral("in"), addressLike});
    QCOMPARE(run.exitCode, 1);
    const QStringList lines = run.outLines();
    const QString joined = lines.join(u'\n');
    QVERIFY2(lines.contains(QStringLiteral("[1/4] holiday.mp4 Failed: 'in/holiday.mp4' was not read: ffmpeg "
                                           "takes it for hls input, and an HLS playlist names other files or network "
                                           "addresses to be read in its place.")),
             qPrintable(joined));
    QVERIFY2(lines.contains(QStringLiteral("[3/4] list.mov Failed: 'in/list.mov' was not read: ffmpeg takes "
                                           "it for concat input, and a concat list (ffconcat) names other files to be "
                                           "read in its place.")),
             qPrintable(joined));
    QVERIFY2(lines.contains(QStringLiteral("[4/4] %1 Complete").arg(addressLike)), qPrintable(joined));
    QCOMPARE(FilesIn(batch.outputFolder()),
             (QStringList{QStringLiteral("http:127.0.0.1:%1.avi").arg(port), QStringLiteral("kept.avi")}));
    QVERIFY(qAbs(TestMedia::ProbeDuration(batch.outputFolder() + addressLike) - 2.0) < 0.3);
    QVERIFY(!listener.waitForNewConnection(300) && !listener.hasPendingConnections());
}

// ffmpeg ending well is not enough: the run fails when its file has gone
// or its input changed while it was converted.
void TestBatchProgram::noSuccessWithoutItsFile_data()
{
    QTest::addColumn<QString>("mishap");
    QTest::addColumn<QString>("reason");

    QTest::addRow("output folder removed") << "folder"
                                           << "is gone; nothing was converted.";
    QTest::addRow("unfinished file removed") << "removed"
                                             << "is gone; nothing was converted.";
    QTest::addRow("input still growing") << "grows"
                                         << "the input changed while it was converted";
}

void TestBatchProgram::noSuccessWithoutItsFile()
{
    QFETCH(QString, mishap);
    QFETCH(QString, reason);
    BatchDir batch;
    const QString input = batch.dir.path() + QStringLiteral("in.avi");
    QVERIFY(QFile::copy(media(QStringLiteral("batch/good one.avi")), input));
    QProcess process;
    // The filter holds the encoder to the clip's own pace: 2 s of work.
    batch.start(process, {QStringLiteral("--json"), QStringLiteral("--set"), QStringLiteral("Filter=realtime"), input});
    QByteArray out;
    QTRY_VERIFY_WITH_TIMEOUT((out += process.readAllStandardOutput()).contains("\"event\":\"progress\""), 30000);
    const QStringList unfinished = FilesIn(batch.outputFolder());
    QCOMPARE(unfinished.size(), 1);
    if (mishap == QStringLiteral("folder")) {
        QVERIFY(QDir(batch.outputFolder()).removeRecursively());
    } else if (mishap == QStringLiteral("removed")) {
        QVERIFY(QFile::remove(batch.outputFolder() + unfinished.first()));
    } else {
        QFile grown(input);
        QVERIFY(grown.open(QIODevice::Append));
        grown.write(QByteArray(4096, '\0'));
    }
    QVERIFY(process.waitForFinished(RunTimeoutMs));
    QCOMPARE(process.exitCode(), 1);
    out += process.readAllStandardOutput();
    const QString text = QString::fromUtf8(out);
    QVERIFY2(text.contains(QStringLiteral("\"status\":\"Failed\"")), qPrintable(text));
    QVERIFY2(text.contains(reason), qPrintable(text));
    QCOMPARE(FilesIn(batch.outputFolder()), QStringList());
}

// A settings file that is a link to an endless device is refused with the
// usual message, never read into memory.
void TestBatchProgram::unreadableSettingsFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addRow("Preferences.ini") << "Preferences.ini";
    QTest::addRow("a profile") << "Profiles/Clip AVI.apf";
}

void TestBatchProgram::unreadableSettingsFiles()
{
    QFETCH(QString, file);
    BatchDir batch;
    const QString path = batch.dir.path() + file;
    QVERIFY(QFile::remove(path));
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    const Run run = batch.run(
        {QStringLiteral("--profile"), QStringLiteral("Clip AVI"), media(QStringLiteral("batch/good one.avi"))});
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(QString::fromUtf8(run.err),
             QStringLiteral("framewright-batch: \"%1\" cannot be read: It is not a regular file.\n").arg(path));
    QVERIFY(batch.conversions().isEmpty());
}

// Two files converted at once, each logged apart; then a re-run with
// --skip-existing converts only the file whose output is not there whole.
void TestBatchProgram::severalAtOnceThenSkipExisting()
{
    BatchDir batch;
    const QStringList inputs{media(QStringLiteral("batch/good one.avi")), media(QStringLiteral("batch/good two.avi"))};
    const Run first = batch.run(QStringList{QStringLiteral("--jobs"), QStringLiteral("2"), QStringLiteral("--json"),
                                            QStringLiteral("--log-dir"), batch.logFolder()} +
                                inputs);
    QCOMPARE(first.exitCode, 0);
    // Both start before either ends.
    QCOMPARE(EventOrder(first).mid(0, 3), (QStringList{"batch-started", "task-started 0", "task-started 1"}));
    QCOMPARE(FilesIn(batch.outputFolder()),
             (QStringList{QStringLiteral("good one.avi"), QStringLiteral("good two.avi")}));
    QCOMPARE(batch.conversions().size(), 2);
    // Each log holds its own file's run and nothing of the other's.
    const QByteArray logOne = batch.dir.read(QStringLiteral("logs/good one.avi.log"));
    const QByteArray logTwo = batch.dir.read(QStringLiteral("logs/good two.avi.log"));
    QVERIFY(logOne.contains("good one.avi") && !logOne.contains("good two.avi"));
    QVERIFY(logTwo.contains("good two.avi") && !logTwo.contains("good one.avi"));

    // The second output is lost, and an unfinished file of a run that died
    // lies beside its name: that is no finished conversion.
    const QString one = batch.outputFolder() + QStringLiteral("good one.avi");
    const QDateTime oneWritten = QFileInfo(one).lastModified();
    QVERIFY(QFile::remove(batch.outputFolder() + QStringLiteral("good two.avi")));
    batch.dir.write(QStringLiteral("out/.good two.partial-4242.avi"), "half a video");
    const Run second = batch.run(QStringList{QStringLiteral("--skip-existing"), QStringLiteral("--jobs"),
                                             QStringLiteral("auto"), QStringLiteral("--json")} +
                                 inputs);
    QCOMPARE(second.exitCode, 0);
    QCOMPARE(EventOrder(second),
             (QStringList{"batch-started", "task-skipped 0", "task-started 1", "task-finished 1", "batch-finished"}));
    const QList<QJsonObject> events = JsonEvents(second);
    QCOMPARE(events.at(1).value(QStringLiteral("output")).toString(), one);
    QCOMPARE(events.last().value(QStringLiteral("converted")).toInt(), 1);
    QCOMPARE(events.last().value(QStringLiteral("skipped")).toInt(), 1);
    QCOMPARE(batch.conversions().size(), 3);
    QCOMPARE(QFileInfo(one).lastModified(), oneWritten);

    // Everything there: nothing converted, and that is a success.
    const Run third = batch.run(QStringList{QStringLiteral("--skip-existing")} + inputs);
    QCOMPARE(third.exitCode, 0);
    QCOMPARE(batch.conversions().size(), 3);
    const QStringList lines = third.outLines();
    QVERIFY2(lines.last().contains(QStringLiteral(": 0 of 2 files converted, 2 skipped.")),
             qPrintable(lines.join(u'\n')));
}

void TestBatchProgram::profileTypeStaysAnExtension_data()
{
    QTest::addColumn<QByteArray>("type");

    QTest::addRow("climbing") << QByteArray("d/../../victim/planted.mp4");
    QTest::addRow("empty") << QByteArray();
    QTest::addRow("dot") << QByteArray(".");
    QTest::addRow("blank") << QByteArray(" ");
}

// A shared profile whose type climbs out of the output folder, through a
// folder that an earlier --keep-tree run left there with the input's name,
// is refused as broken before anything runs: nothing lands beside the
// output folder, and the profile stays as it was.
void TestBatchProgram::profileTypeStaysAnExtension()
{
    QFETCH(QByteArray, type);
    BatchDir batch;
    const QString leftOver = batch.outputFolder() + QStringLiteral("good one.d");
    QVERIFY(QDir().mkpath(leftOver));
    const QString victim = batch.dir.path() + QStringLiteral("victim/");
    QVERIFY(QDir().mkpath(victim));
    batch.dir.write(QStringLiteral("Profiles/Worn Out.apf"),
                    QByteArray(SmallProfile).replace("Type=mp4", "Type=" + type));
    const QByteArray settings = batch.settings();

    const Run run = batch.run({QStringLiteral("--overwrite"), QStringLiteral("--profile"), QStringLiteral("Worn Out"),
                               media(QStringLiteral("batch/good one.avi"))});
    QCOMPARE(run.exitStatus, QProcess::NormalExit);
    QCOMPARE(run.exitCode, 2);
    const QString err = QString::fromUtf8(run.err);
    QCOMPARE(err,
             QStringLiteral("framewright-batch: The profile \"%1\" cannot be used: its parameter \"Type\" is broken. "
                            "Its value \"%2\" is not an output type: a type is 1 to 10 letters and digits, such "
                            "as \"mp4\".\n")
                 .arg(batch.dir.profileFolder() + QStringLiteral("Worn Out.apf"), QString::fromUtf8(type)));
    QVERIFY(batch.conversions().isEmpty());
    QCOMPARE(FilesIn(victim), QStringList());
    QCOMPARE(FilesIn(batch.outputFolder()), QStringList());
    QCOMPARE(FilesIn(leftOver), QStringList());
    QCOMPARE(batch.settings(), settings);
}

// Everything under a folder, hidden entries included, without following links.
QStringList EntriesUnder(const QString& folder)
{
    QStringList entries;
    QDirIterator each(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                      QDirIterator::Subdirectories);
    while (each.hasNext())
        entries << each.next().mid(folder.size());
    entries.sort();
    return entries;
}

// A --keep-tree batch into an output folder that others can change: the
// output folder or a subfolder swapped for a link to another folder while
// the first file converts. That file and the next fail, each with its
// reason; nothing lands in the other folder, not even a folder of the tree,
// and no unfinished file is left anywhere.
void TestBatchProgram::foldersSwappedMidBatch_data()
{
    QTest::addColumn<QString>("swapped");        // under the output folder; empty for the folder itself
    QTest::addColumn<QStringList>("leftBehind"); // what the replaced folder holds in the end

    QTest::addRow("a subfolder") << "sub" << QStringList{"/deep"};
    QTest::addRow("the output folder") << "" << QStringList{"/sub", "/sub/deep"};
}

void TestBatchProgram::foldersSwappedMidBatch()
{
    QFETCH(QString, swapped);
    QFETCH(QStringList, leftBehind);
    BatchDir batch;
    const QString tree = batch.dir.path() + QStringLiteral("tree/");
    QVERIFY(QDir().mkpath(tree + QStringLiteral("sub/deep")));
    QVERIFY(QFile::copy(media(QStringLiteral("batch/good one.avi")), tree + QStringLiteral("sub/deep/one.avi")));
    QVERIFY(QFile::copy(media(QStringLiteral("batch/good two.avi")), tree + QStringLiteral("sub/deep/two.avi")));
    // The other folder has a "sub" of its own, so the swapped paths lead
    // somewhere whichever folder is replaced.
    const QString victim = batch.dir.path() + QStringLiteral("victim/");
    QVERIFY(QDir().mkpath(victim + QStringLiteral("sub")));

    QProcess process;
    // The filter holds the encoder to the clip's own pace: 2 s for each file.
    batch.start(process, {QStringLiteral("--json"), QStringLiteral("--recursive"), QStringLiteral("--keep-tree"),
                          QStringLiteral("--set"), QStringLiteral("Filter=realtime"), tree});
    QByteArray out;
    QTRY_VERIFY_WITH_TIMEOUT((out += process.readAllStandardOutput()).contains("\"event\":\"progress\""), 30000);
    const QString place = QDir::cleanPath(batch.outputFolder() + swapped);
    QVERIFY(QFile::rename(place, place + QStringLiteral(".old")));
    QVERIFY(QFile::link(QDir::cleanPath(victim + swapped), place));
    QVERIFY(process.waitForFinished(RunTimeoutMs));
    out += process.readAllStandardOutput();

    const QString text = QString::fromUtf8(out);
    QCOMPARE(process.exitCode(), 1);
    QCOMPARE(text.count(QStringLiteral("\"status\":\"Failed\"")), 2);
    QCOMPARE(text.count(QStringLiteral("was replaced")), 2);
    QVERIFY2(!text.contains(QStringLiteral(".partial-")), qPrintable(text));
    QCOMPARE(EntriesUnder(victim), QStringList{QStringLiteral("sub")});
    QCOMPARE(EntriesUnder(place + QStringLiteral(".old")), leftBehind);
}

// A picture of 12000x12000 named like a video is refused by its size before
// it is converted, and the batch goes on with the next file.
void TestBatchProgram::framesTooLargeAreRefused()
{
    BatchDir batch;
    const QString bomb = batch.dir.path() + QStringLiteral("bomb.avi");
    QProcess maker;
    maker.start(QStringLiteral("ffmpeg"),
                {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"),
                 QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("color=c=green:s=12000x12000"),
                 QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-f"), QStringLiteral("image2"),
                 QStringLiteral("-c:v"), QStringLiteral("png"), bomb});
    QVERIFY(maker.waitForFinished(RunTimeoutMs));
    QVERIFY(QFileInfo(bomb).size() > 0);

    const Run run = batch.run({bomb, media(QStringLiteral("batch/good one.avi"))});
    QCOMPARE(run.exitCode, 1);
    const QStringList lines = run.outLines();
    QVERIFY2(lines.contains(QStringLiteral("[1/2] bomb.avi Failed: The frames of this file are 12000x12000; files "
                                           "wider or taller than 8192 pixels are not converted.")),
             qPrintable(lines.join(u'\n')));
    QVERIFY2(lines.contains(QStringLiteral("[2/2] good one.avi Complete")), qPrintable(lines.join(u'\n')));
    QCOMPARE(FilesIn(batch.outputFolder()), QStringList{QStringLiteral("good one.avi")});
}

// --plan probes each file and says what a batch would do with it and why,
// and converts nothing: an H.264 + AAC MP4 would be copied, an MPEG-4 AVI
// converted, with the sizes where they can be told.
void TestBatchProgram::planConvertsNothing()
{
    BatchDir batch;
    batch.dir.copyShippedProfiles();
    const QString fits = batch.dir.path() + QStringLiteral("in/fits.mp4");
    QVERIFY(QDir().mkpath(batch.dir.path() + QStringLiteral("in")));
    QVERIFY(TestMedia::MakeClip(fits, 2, TestMedia::Kind::H264Mp4Bt709));
    QVERIFY(QFile::copy(media(QStringLiteral("batch/good one.avi")), batch.dir.path() + QStringLiteral("in/old.avi")));

    const Run run =
        batch.run({QStringLiteral("--plan"), QStringLiteral("--json"), QStringLiteral("--copy-when-fits"),
                   QStringLiteral("--profile"), QStringLiteral("MP4 Video (H.264 + AAC)"), QStringLiteral("--set"),
                   QStringLiteral("Audio Bitrate=Auto"), batch.dir.path() + QStringLiteral("in")});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.err.isEmpty(), run.err.constData());
    QCOMPARE(FilesIn(batch.outputFolder()), QStringList());
    QVERIFY(batch.conversions().isEmpty());

    QHash<QString, QJsonObject> plans;
    for (const QJsonObject& event : JsonEvents(run)) {
        QCOMPARE(event.value(QStringLiteral("event")).toString(), QStringLiteral("plan"));
        plans.insert(QFileInfo(event.value(QStringLiteral("input")).toString()).fileName(), event);
    }
    QCOMPARE(plans.size(), 2);
    const QJsonObject copy = plans.value(QStringLiteral("fits.mp4"));
    QCOMPARE(copy.value(QStringLiteral("action")).toString(), QStringLiteral("copy"));
    QCOMPARE(copy.value(QStringLiteral("reason")).toString(),
             QStringLiteral("Copy: H.264 320x240 and AAC already fit the profile"));
    QCOMPARE(copy.value(QStringLiteral("output")).toString(), batch.outputFolder() + QStringLiteral("fits.mp4"));
    QCOMPARE(copy.value(QStringLiteral("estimatedBytes")).toInteger(), QFileInfo(fits).size());
    // A remux: far below a second for a file this small.
    QVERIFY(copy.value(QStringLiteral("estimatedSeconds")).toDouble() > 0);
    QVERIFY(copy.value(QStringLiteral("estimatedSeconds")).toDouble() < 1);
    const QJsonArray streams =
        copy.value(QStringLiteral("facts")).toObject().value(QStringLiteral("streams")).toArray();
    QCOMPARE(streams.size(), 2);
    QCOMPARE(streams.at(0).toObject().value(QStringLiteral("width")).toInt(), 320);
    QCOMPARE(streams.at(1).toObject().value(QStringLiteral("codec")).toString(), QStringLiteral("aac"));

    const QJsonObject convert = plans.value(QStringLiteral("old.avi"));
    QCOMPARE(convert.value(QStringLiteral("action")).toString(), QStringLiteral("convert"));
    QCOMPARE(convert.value(QStringLiteral("reason")).toString(),
             QStringLiteral("Convert: the profile asks for H.264, the video is MPEG-4"));
    // The profile leaves both bit rates to the encoders.
    QVERIFY(!convert.contains(QStringLiteral("estimatedBytes")));
    QVERIFY(!convert.contains(QStringLiteral("estimatedSeconds")));

    // Without the preference, every file converts, as a batch would.
    const Run plain = batch.run(
        {QStringLiteral("--plan"), QStringLiteral("--profile"), QStringLiteral("MP4 Video (H.264 + AAC)"), fits});
    QCOMPARE(plain.exitCode, 0);
    QVERIFY2(plain.out.contains("Convert: \"Copy streams that already fit\" is off"), plain.out.constData());
    QVERIFY(batch.conversions().isEmpty());
}

void TestBatchProgram::planEstimates_data()
{
    QTest::addColumn<QStringList>("sets");
    // 0 when the size follows from the bit rates; the picture's and the
    // sound's kbit/s otherwise.
    QTest::addColumn<int>("kbps");
    QTest::addColumn<bool>("sampled");
    QTest::newRow("target") << QStringList{"Quality=Target", "Target Quality=0.955"} << 0 << true;
    QTest::newRow("constant quality") << QStringList{"Quality=Good"} << 0 << true;
    QTest::newRow("bit rate") << QStringList{"Bit Rate=1000 kbps", "Audio Bitrate=128 kbps"} << 1128 << false;
}

// --plan says the size and the time of each conversion before any: a
// quality is measured on samples (a search for a target, one try at a
// constant quality), which are gone afterwards; a bit rate gives the size
// alone. Nothing is converted.
void TestBatchProgram::planEstimates()
{
    QFETCH(QStringList, sets);
    QFETCH(int, kbps);
    QFETCH(bool, sampled);
    BatchDir batch;
    batch.dir.copyShippedProfiles();
    QStringList arguments{QStringLiteral("--plan"),    QStringLiteral("--json"),
                          QStringLiteral("--profile"), QStringLiteral("MP4 Video (H.264 + AAC)"),
                          QStringLiteral("--set"),     QStringLiteral("Encoding Speed=Ultrafast")};
    for (const QString& set : std::as_const(sets))
        arguments << QStringLiteral("--set") << set;
    const Run run = batch.run(arguments << media(QStringLiteral("batch/good one.avi")));
    QVERIFY2(run.exitCode == 0, (run.out + run.err).constData());
    QCOMPARE(FilesIn(batch.outputFolder()), QStringList());
    const QList<QJsonObject> events = JsonEvents(run);
    QCOMPARE(events.size(), 1);
    const QJsonObject plan = events.first();
    QCOMPARE(plan.value(QStringLiteral("action")).toString(), QStringLiteral("convert"));
    const double length =
        plan.value(QStringLiteral("facts")).toObject().value(QStringLiteral("durationSeconds")).toDouble();
    const qint64 bytes = plan.value(QStringLiteral("estimatedBytes")).toInteger();
    if (kbps > 0)
        QCOMPARE(bytes, qint64(std::llround(kbps * 1000.0 / 8 * length)));
    else
        QVERIFY2(bytes > 0, qPrintable(QJsonDocument(plan).toJson()));
    QCOMPARE(plan.contains(QStringLiteral("estimatedSeconds")), sampled);
    if (sampled)
        QVERIFY(plan.value(QStringLiteral("estimatedSeconds")).toDouble() > 0);
}

QTEST_GUILESS_MAIN(TestBatchProgram)
#include "tst_batchprogram.moc"
