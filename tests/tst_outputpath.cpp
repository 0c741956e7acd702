/*
 * Checks the conversion core's output-path rules. BuildOutputPath picks the file a conversion
 * writes to. KindOfFileAt and IsRegularFile classify what holds a path. ClipSwitches turns a
 * task's clip range into encoder switches. FinishedOutputOf reports whether a task's output
 * already sits finished in a folder. Several slots hand BuildOutputPath a lookup built from a
 * plain name list, so the naming rules run without touching disk; slots that need links, hard
 * links, FIFOs or real files build them inside a QTemporaryDir.
 */
#include "core/conversion/OutputPath.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Names that hold regular files: these; every other name is free.
std::function<FileKind(const QString&)> RegularFilesAmong(const QStringList& existing)
{
    // The list is captured by value, so the returned function stays valid after the caller's list
    // is gone. QStringList::contains matches exact, case-sensitive text, so "/out//clip.mp4" would
    // report Nothing even if "/out/clip.mp4" is listed.
    return [existing](const QString& candidate) {
        return existing.contains(candidate) ? FileKind::RegularFile : FileKind::Nothing;
    };
}

} // namespace

// Registering FileKind lets it serve as a QTest column type in addColumn and QFETCH; without it
// the kind column would not compile.
Q_DECLARE_METATYPE(FileKind)

class TestOutputPath : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs each private slot in turn; a slot ending in _data fills the row table that the
    // slot of the same name without the suffix reads through QFETCH.
    void outputPath_data();
    void outputPath();
    void takenPaths_data();
    void takenPaths();
    void inputReachedAnotherWay_data();
    void inputReachedAnotherWay();
    void whatHoldsTheName_data();
    void whatHoldsTheName();
    void kindsOnDisk();
    void clipSwitches_data();
    void clipSwitches();
    void finishedOutput_data();
    void finishedOutput();
};

// The index column is the caller's position of the task: the indexed name uses index plus one, so
// index 2 gives "clip_3" and index 0 gives "clip_1".
void TestOutputPath::outputPath_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("outputName");
    QTest::addColumn<QString>("outputExt");
    QTest::addColumn<QString>("profileExt");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("overwrite");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("path");

    const QString in = QStringLiteral("/v/clip.avi");
    // A folder without a trailing separator gets one; the next row shows that an existing one is
    // not doubled.
    QTest::addRow("separator appended") << "/out" << in << "clip"
                                        << ".avi"
                                        << ".mp4" << 0 << false << QStringList() << "/out/clip.mp4";
    QTest::addRow("separator kept") << "/out/" << in << "clip"
                                    << ".avi"
                                    << ".mp4" << 0 << false << QStringList() << "/out/clip.mp4";
    // An empty folder text still gets the separator, so the output lands at the root.
    QTest::addRow("empty folder text") << "" << in << "clip"
                                       << ".avi"
                                       << ".mp4" << 0 << false << QStringList() << "/clip.mp4";
    // With overwrite on, an existing regular file keeps the plain name and the index goes unused.
    QTest::addRow("existing, overwrite on") << "/out" << in << "clip"
                                            << ".avi"
                                            << ".mp4" << 2 << true << QStringList({"/out/clip.mp4"}) << "/out/clip.mp4";
    // The indexed name takes the profile's extension, as the plain one does,
    // and is itself tested: "Not overwrite" never overwrites.
    QTest::addRow("existing, overwrite off")
        << "/out" << in << "clip"
        << ".avi"
        << ".mp4" << 2 << false << QStringList({"/out/clip.mp4"}) << "/out/clip_3.mp4";
    // Traced: index 0 gives "clip_1.mp4", which exists, so a second suffix is tried:
    // "clip_1_2.mp4" exists too, so "clip_1_3.mp4" is returned.
    QTest::addRow("indexed name exists too, overwrite off")
        << "/out" << in << "clip"
        << ".mkv"
        << ".mp4" << 0 << false << QStringList({"/out/clip.mp4", "/out/clip_1.mp4", "/out/clip_1_2.mp4"})
        << "/out/clip_1_3.mp4";
    // Only the exact candidate path counts, so "clip_1.mkv" does not block "clip_1.mp4".
    QTest::addRow("indexed name of another extension is free")
        << "/out" << in << "clip"
        << ".mkv"
        << ".mp4" << 0 << false << QStringList({"/out/clip.mp4", "/out/clip_1.mkv"}) << "/out/clip_1.mp4";
    // Rows added from the command line before any profile was loaded have
    // no extension of their own.
    QTest::addRow("row without extension, overwrite off")
        << "/out" << in << "clip"
        << ""
        << ".mp4" << 0 << false << QStringList({"/out/clip.mp4"}) << "/out/clip_1.mp4";
    // An emptied output name falls back to the input's own base name, "clip".
    QTest::addRow("emptied name") << "/out" << in << ""
                                  << ".mp4"
                                  << ".mp4" << 0 << false << QStringList() << "/out/clip.mp4";
    // Both name and extension are empty here; index 1 gives the "_2" suffix.
    QTest::addRow("emptied name, existing")
        << "/out" << in << ""
        << ""
        << ".mp4" << 1 << false << QStringList({"/out/clip.mp4"}) << "/out/clip_2.mp4";
    // Only the candidate output path is looked up; other files in the folder play no part.
    QTest::addRow("other files do not matter")
        << "/out" << in << "clip"
        << ".avi"
        << ".mp4" << 0 << false << QStringList({"/out/clip.avi"}) << "/out/clip.mp4";
    // Even with overwrite on, the candidate that is the input file is skipped and the indexed name
    // is used.
    QTest::addRow("input equal to output, overwrite on") << "/v" << in << "clip"
                                                         << ".avi"
                                                         << ".avi" << 0 << true << QStringList({in}) << "/v/clip_1.avi";
    QTest::addRow("input equal to output, overwrite off")
        << "/v/" << in << "clip"
        << ".avi"
        << ".avi" << 4 << false << QStringList({in}) << "/v/clip_5.avi";
    // The existing list is empty, so the input is recognised through the folder's location, not
    // through the lookup; the returned path keeps the folder text exactly as given.
    QTest::addRow("input named another way") << "/v/./" << in << "clip"
                                             << ".avi"
                                             << ".avi" << 0 << true << QStringList() << "/v/./clip_1.avi";
    QTest::addRow("input with a doubled separator") << "/v//" << in << "clip"
                                                    << ".avi"
                                                    << ".avi" << 0 << true << QStringList() << "/v//clip_1.avi";
    // Names are case-sensitive: "clip.avi" is not the input "Clip.avi", so it is free and kept.
    QTest::addRow("case counts") << "/v"
                                 << "/v/Clip.avi"
                                 << "clip"
                                 << ".avi"
                                 << ".avi" << 0 << true << QStringList({"/v/Clip.avi"}) << "/v/clip.avi";
    // The input file is never the output, even when it is named like the
    // indexed output.
    QTest::addRow("indexed path equal to the input")
        << "/v"
        << "/v/x_3.avi"
        << "x"
        << ".avi"
        << ".avi" << 2 << false << QStringList({"/v/x.avi", "/v/x_3.avi"}) << "/v/x_3_2.avi";
    // Traced: "x.mp4" exists, index 1 gives "x_2.mp4", which is the input, so "_2" is added again
    // to give "x_2_2.mp4".
    QTest::addRow("indexed path equal to the input, other extension")
        << "/v"
        << "/v/x_2.mp4"
        << "x"
        << ""
        << ".mp4" << 1 << false << QStringList({"/v/x.mp4"}) << "/v/x_2_2.mp4";
    // A name or type that got past the checks where it came in still puts
    // nothing outside the folder: there is no output path at all.
    QTest::addRow("climbing name") << "/out" << in << "../victim/pwned"
                                   << ".mp4"
                                   << ".mp4" << 0 << true << QStringList() << "";
    // A separator anywhere in the name gives an empty path, even with overwrite on.
    QTest::addRow("name into a folder") << "/out" << in << "sub/pwned"
                                        << ".mp4"
                                        << ".mp4" << 0 << true << QStringList() << "";
    // A name that begins with a dot is refused in the same way.
    QTest::addRow("hidden name") << "/out" << in << ".pwned"
                                 << ".mp4"
                                 << ".mp4" << 0 << true << QStringList() << "";
    // Separators in the profile's extension are caught as well, not only in the name.
    QTest::addRow("climbing type") << "/out" << in << "clip"
                                   << ".mp4"
                                   << ".d/../../victim/planted.mp4" << 0 << true << QStringList() << "";
    // A leading dot is accepted when the name is the hidden input's own base name.
    QTest::addRow("hidden input's own name") << "/out"
                                             << "/v/.clip.avi"
                                             << ".clip"
                                             << ".mp4"
                                             << ".mp4" << 0 << true << QStringList() << "/out/.clip.mp4";
}

void TestOutputPath::outputPath()
{
    QFETCH(QString, folder);
    QFETCH(QString, input);
    QFETCH(QString, outputName);
    QFETCH(QString, outputExt);
    QFETCH(QString, profileExt);
    QFETCH(int, index);
    QFETCH(bool, overwrite);
    QFETCH(QStringList, existing);
    QFETCH(QString, path);

    // Only the fields the path depends on are set; everything else keeps its default.
    ltvItemData task;
    task.FileName = input;
    task.OutputName = outputName;
    task.OutputExt = outputExt;
    // The list lookup stands in for the disk, so no row here creates or reads a file.
    QCOMPARE(BuildOutputPath(folder, task, profileExt, index, overwrite, RegularFilesAmong(existing)), path);
}

// Paths the batch has already given away (its other inputs, its earlier
// outputs) are skipped in both modes.
void TestOutputPath::takenPaths_data()
{
    // takenPaths fixes the input, the name "clip", index 1 and ".mp4", so only these columns vary.
    QTest::addColumn<bool>("overwrite");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QString>("path");

    // A taken path is skipped even though overwrite is on and the file exists.
    QTest::addRow("earlier output, overwrite on")
        << true << QStringList({"/out/clip.mp4"}) << QStringList({"/out/clip.mp4"}) << "/out/clip_2.mp4";
    QTest::addRow("earlier output, overwrite off")
        << false << QStringList({"/out/clip.mp4"}) << QStringList({"/out/clip.mp4"}) << "/out/clip_2.mp4";
    // When the indexed name is taken too, a second suffix follows, as it does for existing files.
    QTest::addRow("earlier output took the indexed name too")
        << true << QStringList() << QStringList({"/out/clip.mp4", "/out/clip_2.mp4"}) << "/out/clip_2_2.mp4";
    // The taken plain name is skipped; the indexed name exists but is a regular file, and
    // overwrite on lets it be replaced.
    QTest::addRow("indexed name exists, overwrite on")
        << true << QStringList({"/out/clip_2.mp4"}) << QStringList({"/out/clip.mp4"}) << "/out/clip_2.mp4";
    // With nothing taken, overwrite on replaces the existing plain name as usual.
    QTest::addRow("nothing taken") << true << QStringList({"/out/clip.mp4"}) << QStringList() << "/out/clip.mp4";
}

void TestOutputPath::takenPaths()
{
    QFETCH(bool, overwrite);
    QFETCH(QStringList, existing);
    QFETCH(QStringList, taken);
    QFETCH(QString, path);

    ltvItemData task;
    task.FileName = QStringLiteral("/b/clip.avi");
    task.OutputName = QStringLiteral("clip");
    // Captured by reference; the lambda is used only within the call below, while taken is still
    // alive.
    const auto isTaken = [&taken](const QString& candidate) { return taken.contains(candidate); };
    QCOMPARE(BuildOutputPath(QStringLiteral("/out"), task, QStringLiteral(".mp4"), 1, overwrite,
                             RegularFilesAmong(existing), isTaken),
             path);
}

// An output folder that reaches the input's folder another way must not
// let the output be the input file.
void TestOutputPath::inputReachedAnotherWay_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("folder link") << "link";
    QTest::newRow("hard link") << "hardlink";
    QTest::newRow("parent folder") << "dotdot";
}

// Each way makes "<folder>/clip.mp4" reach the same file as the input, yet with path text
// different from the input's.
void TestOutputPath::inputReachedAnotherWay()
{
    QFETCH(QString, how);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString videos = dir.filePath(QStringLiteral("videos"));
    QVERIFY(QDir().mkpath(videos));
    const QString input = videos + QStringLiteral("/clip.mp4");
    QFile file(input);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("a video");
    file.close();

    QString folder;
    if (how == QLatin1String("link")) {
        folder = dir.filePath(QStringLiteral("out"));
        // The folder is a symbolic link to the input's folder.
        QVERIFY(QFile::link(videos, folder));
    } else if (how == QLatin1String("hardlink")) {
        folder = dir.filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(folder));
        // A hard link gives the input a second name inside a real folder, so the expected indexed
        // result means the check must go beyond comparing path text.
        QVERIFY(::link(QFile::encodeName(input).constData(), QFile::encodeName(folder + "/clip.mp4").constData()) == 0);
    } else {
        // The folder text climbs out and back in, so it reaches the input's folder by a different
        // spelling.
        folder = videos + QStringLiteral("/../videos");
    }

    ltvItemData task;
    task.FileName = input;
    task.OutputName = QStringLiteral("clip");
    // The real disk lookup is used, and overwrite is on; the result must still be indexed.
    QCOMPARE(BuildOutputPath(folder, task, QStringLiteral(".mp4"), 0, true, KindOfFileAt),
             folder + QStringLiteral("/clip_1.mp4"));
}

// Only a regular file, or a link in the place of one, is ever replaced;
// whatever else holds the name gets the next index in both modes.
void TestOutputPath::whatHoldsTheName_data()
{
    // The lookup reports the given kind only for the plain name, so the indexed name is always
    // free.
    QTest::addColumn<FileKind>("kind");
    QTest::addColumn<bool>("overwrite");
    QTest::addColumn<QString>("path");

    QTest::addRow("nothing, overwrite off") << FileKind::Nothing << false << "/out/clip.mp4";
    QTest::addRow("regular file, overwrite on") << FileKind::RegularFile << true << "/out/clip.mp4";
    QTest::addRow("regular file, overwrite off") << FileKind::RegularFile << false << "/out/clip_2.mp4";
    QTest::addRow("link to a regular file, overwrite on") << FileKind::LinkToRegularFile << true << "/out/clip.mp4";
    QTest::addRow("link to a regular file, overwrite off") << FileKind::LinkToRegularFile << false << "/out/clip_2.mp4";
    // Other covers folders, FIFOs, devices and dangling links, as kindsOnDisk shows; none is
    // replaced even with overwrite on.
    QTest::addRow("anything else, overwrite on") << FileKind::Other << true << "/out/clip_2.mp4";
    QTest::addRow("anything else, overwrite off") << FileKind::Other << false << "/out/clip_2.mp4";
}

void TestOutputPath::whatHoldsTheName()
{
    QFETCH(FileKind, kind);
    QFETCH(bool, overwrite);
    QFETCH(QString, path);

    ltvItemData task;
    task.FileName = QStringLiteral("/v/clip.avi");
    task.OutputName = QStringLiteral("clip");
    const auto kindOf = [kind](const QString& candidate) {
        return candidate == QStringLiteral("/out/clip.mp4") ? kind : FileKind::Nothing;
    };
    QCOMPARE(BuildOutputPath(QStringLiteral("/out"), task, QStringLiteral(".mp4"), 1, overwrite, kindOf), path);
}

// Builds one entry of each kind in a temporary folder and checks how KindOfFileAt and
// IsRegularFile classify it.
void TestOutputPath::kindsOnDisk()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString regular = dir.filePath(QStringLiteral("regular"));
    QFile file(regular);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(QDir().mkdir(dir.filePath(QStringLiteral("folder"))));
    // mkfifo creates a named pipe with owner-only permissions; it is not a regular file.
    QVERIFY(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("fifo"))).constData(), 0600) == 0);
    const auto link = [&dir](const QString& target, const QString& name) {
        return QFile::link(target, dir.filePath(name));
    };
    QVERIFY(link(regular, QStringLiteral("to regular")));
    // A link to a link is followed through the whole chain, so it still counts as a link to a
    // regular file.
    QVERIFY(link(dir.filePath(QStringLiteral("to regular")), QStringLiteral("to link to regular")));
    // The target never exists, so the link resolves to nothing and counts as Other.
    QVERIFY(link(dir.filePath(QStringLiteral("nowhere")), QStringLiteral("dangling")));
    QVERIFY(link(QStringLiteral("/dev/null"), QStringLiteral("to device")));
    QVERIFY(link(dir.filePath(QStringLiteral("fifo")), QStringLiteral("to fifo")));
    QVERIFY(link(dir.filePath(QStringLiteral("folder")), QStringLiteral("to folder")));

    const QList<std::pair<QString, FileKind>> expected{
        {QStringLiteral("missing"), FileKind::Nothing},
        {QStringLiteral("regular"), FileKind::RegularFile},
        {QStringLiteral("to regular"), FileKind::LinkToRegularFile},
        {QStringLiteral("to link to regular"), FileKind::LinkToRegularFile},
        {QStringLiteral("dangling"), FileKind::Other},
        {QStringLiteral("to device"), FileKind::Other},
        {QStringLiteral("to fifo"), FileKind::Other},
        {QStringLiteral("to folder"), FileKind::Other},
        {QStringLiteral("folder"), FileKind::Other},
        {QStringLiteral("fifo"), FileKind::Other},
    };
    // QVERIFY2 prints the entry's name on failure, so a failing kind is easy to spot.
    for (const auto& [name, kind] : expected)
        QVERIFY2(KindOfFileAt(dir.filePath(name)) == kind, qPrintable(name));
    // IsRegularFile follows links to their end: a chain ending at a regular file is true, while
    // one ending at a FIFO or a device is false.
    QVERIFY(IsRegularFile(dir.filePath(QStringLiteral("to link to regular"))));
    QVERIFY(!IsRegularFile(dir.filePath(QStringLiteral("to fifo"))));
    QVERIFY(!IsRegularFile(QStringLiteral("/dev/zero")));
}

void TestOutputPath::clipSwitches_data()
{
    // Every row uses a source start of 0, so a zero clip start must give no -ss, whether written
    // "00:00:00" or "00:00:00.0".
    QTest::addColumn<QString>("clipStart");
    QTest::addColumn<double>("clipStartSec");
    QTest::addColumn<double>("sourceStartSec");
    QTest::addColumn<double>("clipLengthSec");
    QTest::addColumn<double>("durationSec");
    QTest::addColumn<QString>("switches");

    // A zero start and a length equal to the duration give no switches at all.
    QTest::addRow("whole source") << "00:00:00.0" << 0.0 << 0.0 << 60.0 << 60.0 << "";
    // The start is passed as its stored text, so "00:00:10" stays as written with no tenths added.
    QTest::addRow("start as stored") << "00:00:10" << 10.0 << 0.0 << 60.0 << 60.0 << " -ss 00:00:10";
    // The length goes to the encoder to the tenth the time texts show.
    QTest::addRow("length with tenths") << "00:00:00.0" << 0.0 << 0.0 << 7.5 << 60.0 << " -t 7.5";
    QTest::addRow("length below one second") << "00:00:00.0" << 0.0 << 0.0 << 0.4 << 60.0 << " -t 0.4";
    // A whole number is written without a fractional part: 12.0 gives "12".
    QTest::addRow("whole length") << "00:00:00.0" << 0.0 << 0.0 << 12.0 << 60.0 << " -t 12";
    QTest::addRow("start then length") << "00:00:10.5" << 10.5 << 0.0 << 40.0 << 60.0 << " -ss 00:00:10.5 -t 40";
    // Length and duration are compared exactly, with no tolerance, so 60.0000001 still gives a -t
    // switch, rounded to "60".
    QTest::addRow("exact comparison") << "00:00:00.0" << 0.0 << 0.0 << 60.0000001 << 60.0 << " -t 60";
    // Hundredths round to tenths as a time text rounds them, ties to even.
    QTest::addRow("hundredths, tie down") << "00:00:00" << 0.0 << 0.0 << 83.25 << 83.45 << " -t 83.2";
    // 83.75 lies halfway between 83.7 and 83.8 and goes to the even tenth, 83.8.
    QTest::addRow("hundredths, tie up") << "00:00:00" << 0.0 << 0.0 << 83.75 << 83.45 << " -t 83.8";
    // 9.96 rounds to 10.0, which is then written as the whole "10".
    QTest::addRow("rounds up to a whole second") << "00:00:00" << 0.0 << 0.0 << 9.96 << 60.0 << " -t 10";
    // Both values are -1 and therefore equal, so no -t is written.
    QTest::addRow("probe found nothing") << "00:00:00.0" << 0.0 << 0.0 << -1.0 << -1.0 << "";
    // A negative length that differs from the duration is passed through unchanged.
    QTest::addRow("negative length") << "00:00:00.0" << 0.0 << 0.0 << -1.0 << 60.0 << " -t -1";
    QTest::addRow("negative with tenths") << "00:00:00.0" << 0.0 << 0.0 << -0.5 << 60.0 << " -t -0.5";
}

void TestOutputPath::clipSwitches()
{
    QFETCH(QString, clipStart);
    QFETCH(double, clipStartSec);
    QFETCH(double, sourceStartSec);
    QFETCH(double, clipLengthSec);
    QFETCH(double, durationSec);
    QFETCH(QString, switches);

    // Only the clip fields are set, since ClipSwitches reads nothing else from the task.
    ltvItemData task;
    task.ClipStart = clipStart;
    task.ClipStartSec = clipStartSec;
    task.SourceStartSec = sourceStartSec;
    task.ClipLengthSec = clipLengthSec;
    task.DurationSec = durationSec;
    QCOMPARE(ClipSwitches(task), switches);
}

// Each case: what the folder holds at the task's output name "clip.mp4"
// (and beside it), and whether that counts as a finished conversion.
void TestOutputPath::finishedOutput_data()
{
    // Each holding name selects one way of filling the folder in finishedOutput.
    QTest::addColumn<QString>("holding");
    QTest::addColumn<bool>("finished");

    QTest::addRow("nothing") << "nothing" << false;
    QTest::addRow("a finished file") << "file" << true;
    // A file with no bytes does not count as finished.
    QTest::addRow("an empty file") << "empty" << false;
    // A temporary file beside the output name is not the output itself.
    QTest::addRow("only the unfinished temporary") << "temporary" << false;
    QTest::addRow("a folder") << "folder" << false;
    // A link counts when it leads to a non-empty regular file.
    QTest::addRow("a link to a finished file") << "link" << true;
    QTest::addRow("a link to nothing") << "dangling" << false;
    // Converting into the input's own folder to the input's own type: the
    // input is not its own output.
    QTest::addRow("the input itself") << "input" << false;
}

void TestOutputPath::finishedOutput()
{
    QFETCH(QString, holding);
    QFETCH(bool, finished);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The output sits at the folder's top level, matching the folder passed below, so the expected
    // result is that folder plus "/clip.mp4".
    const QString output = dir.filePath(QStringLiteral("clip.mp4"));
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    ltvItemData task;
    // The input sits in a subfolder so that it never holds the output's name, except in the
    // "input" case.
    task.FileName = dir.filePath(QStringLiteral("in/clip.avi"));
    task.OutputName = QStringLiteral("clip");
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("in"))));
    QVERIFY(write(task.FileName, "input"));
    if (holding == QStringLiteral("file")) {
        QVERIFY(write(output, "video"));
    } else if (holding == QStringLiteral("empty")) {
        QVERIFY(write(output, QByteArray()));
    } else if (holding == QStringLiteral("temporary")) {
        // Only the temporary is written; the output name itself stays empty.
        QVERIFY(write(dir.filePath(QStringLiteral(".clip.partial-4242.mp4")), "half a video"));
    } else if (holding == QStringLiteral("folder")) {
        // mkpath makes a folder that bears the output's name.
        QVERIFY(QDir().mkpath(output));
    } else if (holding == QStringLiteral("link")) {
        QVERIFY(write(dir.filePath(QStringLiteral("elsewhere.mp4")), "video"));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("elsewhere.mp4")), output));
    } else if (holding == QStringLiteral("dangling")) {
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone.mp4")), output));
    } else if (holding == QStringLiteral("input")) {
        // The input now is the file at the output's name, so the only file there is the input
        // itself.
        task.FileName = output;
        QVERIFY(write(output, "input"));
    }
    const QString folder = dir.path();
    // An empty string means there is no finished output.
    QCOMPARE(FinishedOutputOf(folder, task, QStringLiteral(".mp4")), finished ? output : QString());
}

// Runs the tests under a QCoreApplication, with no GUI needed.
QTEST_GUILESS_MAIN(TestOutputPath)
#include "tst_outputpath.moc"
