/*
 * Checks how a profile file and the rows of an edited profile become ffmpeg switches.
 * BuildOptionString appends the switches as one text, ParameterContributions gives them per
 * parameter as argument lists, LoadedProfileValues reads the rows a profile shows when loaded, and
 * ProfileExtOf checks the output type. Each test builds the profile text from Section helpers,
 * writes it as Test.apf into a temporary directory, wraps the shown rows in an EditedProfile and
 * compares the result. Problems come as a ProfileError naming the profile path and the parameter.
 * Several tests read the file back to show whether it was left untouched or written back with CR
 * LF ends.
 */
#include "core/profiles/EditedProfile.h"
#include "core/profiles/OptionSynthesis.h"
#include "core/profiles/ProfileError.h"
#include "core/storage/TNewInifile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// One parameter section of a test profile.
struct Section {
    // The section's header name, which ProfileText also lists under [Main] as a numbered entry.
    QString name;
    // Raw key lines of the section, each already ending in CR LF.
    QByteArray body;
};

// Builds one CR LF ended key line in Latin-1: Line("Sort", "1") gives Sort=1 followed by CR LF.
QByteArray Line(const QString& key, const QString& value)
{
    return key.toLatin1() + '=' + value.toLatin1() + "\r\n";
}

// A list parameter: List=1, comma-ended Caption and Value lists matched by position, and Index
// naming the caption a load shows; with captions "A,B," and values "x,y,", showing B yields y.
Section ListParam(const QString& name, int sort, const QString& cmd, const QString& caption, const QString& value,
                  int index = 0)
{
    return {name, Line("Sort", QString::number(sort)) + Line("cmd", cmd) + Line("List", "1") +
                      Line("Caption", caption) + Line("Value", value) + Line("Index", QString::number(index))};
}

// A read-only parameter without a list: its Value is used whatever the row shows, and its Caption
// is what a load puts in the row.
Section FixedParam(const QString& name, int sort, const QString& cmd, const QString& caption, const QString& value)
{
    return {name, Line("Sort", QString::number(sort)) + Line("ReadOnly", "1") + Line("cmd", cmd) + Line("List", "0") +
                      Line("Caption", caption) + Line("Value", value)};
}

// A typed parameter with no Value key: the row's text is the value, and the Caption is the text a
// load puts in the row.
Section FreeParam(const QString& name, int sort, const QString& cmd, const QString& caption)
{
    return {name, Line("Sort", QString::number(sort)) + Line("ReadOnly", "0") + Line("cmd", cmd) + Line("List", "0") +
                      Line("Caption", caption)};
}

// Writes [Main] with Type=mp4, Para as the number of sections and one numbered entry per section,
// then the sections themselves; for two sections that is Para=2, then 0= and 1= with their names.
// The numbered order, not Sort, decides the order of the switches.
QByteArray ProfileText(const QList<Section>& sections)
{
    QByteArray text = "[Main]\r\n" + Line("Type", "mp4") + Line("Para", QString::number(sections.size()));
    for (int k = 0; k < sections.size(); ++k)
        text += Line(QString::number(k), sections.at(k).name);
    for (const Section& s : sections)
        text += "[" + s.name.toLatin1() + "]\r\n" + s.body;
    return text;
}

// Always the same file name, so a second call in one directory replaces the first profile; a short
// write stops the whole test program through qFatal, since no test can go on without its profile.
QString WriteProfile(const QTemporaryDir& dir, const QByteArray& text)
{
    const QString path = dir.filePath(QStringLiteral("Test.apf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        qFatal("cannot write the test profile");
    return path;
}

// A profile being edited whose rows hold these values.
std::unique_ptr<EditedProfile> Edited(const QList<ShownRow>& shown)
{
    // Every row is wrapped as Kind::Free; the profile's own keys still decide how a parameter is
    // read, as the fixed and list rows of buildsOptions show.
    QList<ParameterRow> rows;
    for (const ShownRow& row : shown)
        rows.append({row, ParameterRow::Kind::Free, {}});
    auto edited = std::make_unique<EditedProfile>();
    edited->setRows(rows);
    return edited;
}

// A missing or unreadable file reads as empty, so a comparison with the written text then fails.
QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Registers QList<ShownRow> so it can be a QTest data column; each ShownRow is written as {grid,
// name, value}.
Q_DECLARE_METATYPE(QList<ShownRow>)

class TestOptionSynthesis : public QObject
{
    Q_OBJECT

private slots:
    void buildsOptions_data();
    void buildsOptions();
    void contributionsAreSeparateArguments_data();
    void contributionsAreSeparateArguments();
    void filterRowsMakeOneChain_data();
    void filterRowsMakeOneChain();
    void malformedProfileThrowsAndKeepsFile();
    void missingProfileLeavesOptions();
    void releasesStoreAfterSynthesis();
    void loadedValuesFollowTheProfile();
    void loadedValuesRejectIndexOutsideCaptions();
    void outputTypeIsPlainExtension_data();
    void outputTypeIsPlainExtension();
};

// Each row gives a profile, the rows shown, the options already built and the options expected
// after BuildOptionString appends; every switch comes with a leading space.
void TestOptionSynthesis::buildsOptions_data()
{
    QTest::addColumn<QByteArray>("profile");
    QTest::addColumn<QList<ShownRow>>("shown");
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QString>("expected");

    const QByteArray ab = ProfileText({ListParam("P", 1, "-c", "A,B,", "x,y,")});
    QTest::addRow("caption B gives its value") << ab << QList<ShownRow>{{1, "P", "B"}} << ""
                                               << " -c y";
    // Captions and row names match whatever their letter case.
    QTest::addRow("caption in other case") << ab << QList<ShownRow>{{1, "P", "b"}} << ""
                                           << " -c y";
    QTest::addRow("row name in other case") << ab << QList<ShownRow>{{1, "p", "B"}} << ""
                                            << " -c y";
    // Text that matches no caption is passed on as the value itself.
    QTest::addRow("unknown text passed through") << ab << QList<ShownRow>{{1, "P", "640x480"}} << ""
                                                 << " -c 640x480";
    // With no shown row the value reads empty and the parameter adds nothing.
    QTest::addRow("missing row reads empty and skips") << ab << QList<ShownRow>{} << ""
                                                       << "";
    QTest::addRow("appends to what is there") << ab << QList<ShownRow>{{1, "P", "A"}} << " -pre 1"
                                              << " -pre 1 -c x";
    // Each list item ends at its comma, so ",y," has an empty first item and choosing A adds
    // nothing at all, not even the switch.
    QTest::addRow("empty value item skips")
        << ProfileText({ListParam("P", 1, "-c", "A,B,", ",y,")}) << QList<ShownRow>{{1, "P", "A"}} << ""
        << "";
    // A single backslash as the value gives the switch with its trailing space and no value.
    QTest::addRow("backslash gives the bare switch")
        << ProfileText({ListParam("P", 1, "-vn", "No,Yes,", ",\\,")}) << QList<ShownRow>{{1, "P", "Yes"}} << ""
        << " -vn ";
    // Blanks inside the items count both in the match and in the value: the shown " B " picks " y
    // ", which leaves two spaces after -c.
    QTest::addRow("value items keep their blanks")
        << ProfileText({ListParam("P", 1, "-c", " A , B ,", " x , y ,")}) << QList<ShownRow>{{1, "P", " B "}} << ""
        << " -c  y ";
    // There is no List key, yet with ReadOnly=1 and a Caption list the shown caption still selects
    // its value.
    QTest::addRow("read-only list uses the shown caption")
        << ProfileText({{"P", Line("Sort", "1") + Line("ReadOnly", "1") + Line("cmd", "-c") + Line("Caption", "A,B,") +
                                  Line("Value", "x,y,")}})
        << QList<ShownRow>{{1, "P", "B"}} << ""
        << " -c y";
    // The fixed Value wins over whatever the row shows, and an empty fixed Value adds nothing.
    QTest::addRow("fixed value whatever is shown")
        << ProfileText({FixedParam("P", 1, "-c", "Shown", "V")}) << QList<ShownRow>{{1, "P", "typed"}} << ""
        << " -c V";
    QTest::addRow("empty fixed value skips")
        << ProfileText({FixedParam("P", 1, "-c", "Shown", "")}) << QList<ShownRow>{{1, "P", "Shown"}} << ""
        << "";
    QTest::addRow("fixed backslash gives the bare switch")
        << ProfileText({FixedParam("P", 1, "-vn", "Yes", "\\")}) << QList<ShownRow>{} << ""
        << " -vn ";
    const QByteArray free = ProfileText({FreeParam("P", 3, "-g", "250")});
    QTest::addRow("free text kept with its blanks") << free << QList<ShownRow>{{3, "P", " V "}} << ""
                                                    << " -g  V ";
    QTest::addRow("cleared free text skips") << free << QList<ShownRow>{{3, "P", ""}} << ""
                                             << "";
    // The switch keeps its blanks: a space, then " -x ", then a space and 1 give two leading
    // spaces and two before the 1.
    QTest::addRow("switch kept with its blanks")
        << ProfileText({FreeParam("P", 1, " -x ", "")}) << QList<ShownRow>{{1, "P", "1"}} << ""
        << "  -x  1";
    // An empty cmd drops the parameter, whatever its kind or value.
    QTest::addRow("empty switch never contributes")
        << ProfileText(
               {ListParam("L", 1, "", "A,B,", "x,y,"), FixedParam("F", 1, "", "", "V"), FreeParam("R", 1, "", "")})
        << QList<ShownRow>{{1, "L", "B"}, {1, "R", "typed"}} << ""
        << "";
    // Later Grid is numbered 0 in [Main], so its switch comes first although it sits in grid 3.
    QTest::addRow("numbering order across grids")
        << ProfileText({FreeParam("Later Grid", 3, "-a", ""), FreeParam("Earlier Grid", 1, "-b", "")})
        << QList<ShownRow>{{1, "Earlier Grid", "2"}, {3, "Later Grid", "1"}} << ""
        << " -a 1 -b 2";
    // Sort 7 names no grid, so Second is read from grid 2, the grid of the parameter before it:
    // the grid 2 row gives audio and the grid 1 row is ignored.
    QTest::addRow("invalid sort keeps the previous grid")
        << ProfileText({FreeParam("First", 2, "-a", ""), FreeParam("Second", 7, "-b", "")})
        << QList<ShownRow>{{2, "First", "1"}, {1, "Second", "video"}, {2, "Second", "audio"}} << ""
        << " -a 1 -b audio";
    // With no Sort key and no parameter before it, P is read from grid 1.
    QTest::addRow("first invalid sort reads the Video grid")
        << ProfileText({{"P", Line("cmd", "-b") + Line("List", "0")}})
        << QList<ShownRow>{{2, "P", "audio"}, {1, "P", "video"}} << ""
        << " -b video";
}

void TestOptionSynthesis::buildsOptions()
{
    QFETCH(QByteArray, profile);
    QFETCH(QList<ShownRow>, shown);
    QFETCH(QString, initial);
    QFETCH(QString, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString options = initial;
    // BuildOptionString appends to options, which starts as the row's initial text.
    BuildOptionString(WriteProfile(dir, profile), *Edited(shown), options);
    QCOMPARE(options, expected);
}

// framewright-batch passes each value as one argument: text the user typed
// stays whole, and a value of the profile that the joined switch text would
// cut into several words is marked so that it can be refused.
void TestOptionSynthesis::contributionsAreSeparateArguments_data()
{
    QTest::addColumn<QByteArray>("profile");
    QTest::addColumn<QList<ShownRow>>("shown");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("severalWords");

    // The second value holds spaces, so choosing Sly makes a value that the joined text would
    // split into several words.
    const QByteArray sly = ProfileText({ListParam("P", 1, "-c:v", "Plain,Sly,", "mpeg4,mpeg4 -y /tmp/x.avi,")});
    QTest::addRow("a choice of one word")
        << sly << QList<ShownRow>{{1, "P", "Plain"}} << QStringList{"-c:v", "mpeg4"} << "";
    // A several-word value from the profile brings no arguments, only its text in severalWords,
    // for the caller to refuse.
    QTest::addRow("a choice of several words")
        << sly << QList<ShownRow>{{1, "P", "Sly"}} << QStringList() << "mpeg4 -y /tmp/x.avi";
    // Double quotes around a profile value keep it as one argument and are removed from it.
    QTest::addRow("a quoted value is one word")
        << ProfileText({FixedParam("P", 1, "-vf", "Label", "\"drawtext=text=a b\"")}) << QList<ShownRow>{}
        << QStringList{"-vf", "drawtext=text=a b"} << "";
    QTest::addRow("a fixed value of several words")
        << ProfileText({FixedParam("P", 1, "-g", "Fixed", "12 -y /tmp/x.mp4")}) << QList<ShownRow>{} << QStringList()
        << "12 -y /tmp/x.mp4";
    QTest::addRow("typed text stays one argument")
        << ProfileText({FreeParam("P", 3, "-g", "250")}) << QList<ShownRow>{{3, "P", "12 -y /tmp/x.mp4"}}
        << QStringList{"-g", "12 -y /tmp/x.mp4"} << "";
    // Typed text is neither split nor unquoted.
    QTest::addRow("typed text keeps its quotes")
        << ProfileText({FreeParam("P", 3, "-metadata", "")}) << QList<ShownRow>{{3, "P", "title=\"A\""}}
        << QStringList{"-metadata", "title=\"A\""} << "";
    QTest::addRow("a size typed in place of the choices")
        << ProfileText({ListParam("Size", 1, "-s", "Original,320x240,", ",320x240,")})
        << QList<ShownRow>{{1, "Size", "400x300"}} << QStringList{"-s", "400x300"} << "";
    // The switch itself is split at its blanks, so -map 0 becomes two arguments before the value.
    QTest::addRow("a switch of two words") << ProfileText({FixedParam("P", 1, "-map 0", "Fixed", "-c")})
                                           << QList<ShownRow>{} << QStringList{"-map", "0", "-c"} << "";
    QTest::addRow("backslash gives the bare switch") << ProfileText({ListParam("P", 1, "-vn", "No,Yes,", ",\\,")})
                                                     << QList<ShownRow>{{1, "P", "Yes"}} << QStringList{"-vn"} << "";
}

void TestOptionSynthesis::contributionsAreSeparateArguments()
{
    QFETCH(QByteArray, profile);
    QFETCH(QList<ShownRow>, shown);
    QFETCH(QStringList, arguments);
    QFETCH(QString, severalWords);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const TNewInifile ini(WriteProfile(dir, profile));
    const QList<ParameterContribution> contributions = ParameterContributions(ini, *Edited(shown));
    // A one-parameter profile gives exactly one contribution, also when it is refused or adds
    // nothing.
    QCOMPARE(contributions.size(), 1);
    QCOMPARE(contributions.first().arguments, arguments);
    QCOMPARE(contributions.first().severalWords, severalWords);
}

// ffmpeg keeps only the last -vf (or -af) it is given: every row adding a
// filter joins one chain at the place of the first such row, and the text and
// the argument list agree on it.
void TestOptionSynthesis::filterRowsMakeOneChain_data()
{
    QTest::addColumn<QByteArray>("profile");
    QTest::addColumn<QList<ShownRow>>("shown");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("joinedInto");

    const Section even = FixedParam("Even", 1, "-vf", "On", "scale=trunc(iw/2)*2:trunc(ih/2)*2");
    const Section codec = ListParam("Codec", 1, "-c:v", "A,", "libx264,");
    const Section deinterlace = ListParam("Deint", 3, "-vf", "No,Yes,Auto,", ",yadif,yadif=deint=interlaced,");
    const Section volume = ListParam("Vol", 2, "-af", "100%,50%,", ",volume=0.5,");
    const Section tempo = FixedParam("Tempo", 2, "-filter:a", "On", "atempo=1.5");
    // The profile order is even, codec, volume, deinterlace, tempo; it sets both where each chain
    // stands and the order of the filters within it.
    const QByteArray profile = ProfileText({even, codec, volume, deinterlace, tempo});
    // Deint joins the -vf chain at Even's place, after Even, and Tempo joins Vol's -af chain
    // although its own switch is -filter:a; joinedInto has one entry per parameter in profile
    // order, naming the row each one joined.
    QTest::addRow("video and audio rows each joined in row order")
        << profile << QList<ShownRow>{{1, "Codec", "A"}, {3, "Deint", "Yes"}, {2, "Vol", "50%"}}
        << " -vf scale=trunc(iw/2)*2:trunc(ih/2)*2,yadif -c:v libx264 -af volume=0.5,atempo=1.5"
        << QStringList{"-vf",  "scale=trunc(iw/2)*2:trunc(ih/2)*2,yadif",
                       "-c:v", "libx264",
                       "-af",  "volume=0.5,atempo=1.5"}
        << QStringList{"", "", "", "Even", "Vol"};
    // With Deint and Vol choosing empty values, Tempo is the first audio filter, so it keeps its
    // own -filter:a switch and nothing is joined.
    QTest::addRow("an empty choice adds nothing to the chain")
        << profile << QList<ShownRow>{{1, "Codec", "A"}, {3, "Deint", "No"}, {2, "Vol", "100%"}}
        << " -vf scale=trunc(iw/2)*2:trunc(ih/2)*2 -c:v libx264 -filter:a atempo=1.5"
        << QStringList{"-vf", "scale=trunc(iw/2)*2:trunc(ih/2)*2", "-c:v", "libx264", "-filter:a", "atempo=1.5"}
        << QStringList{"", "", "", "", ""};
    // Here Deint comes before Even, so the chain stands at Deint's place with yadif first, and
    // Even is the row that is joined.
    QTest::addRow("the chain stands where its first filter row is")
        << ProfileText({codec, deinterlace, even}) << QList<ShownRow>{{1, "Codec", "A"}, {3, "Deint", "Auto"}}
        << " -c:v libx264 -vf yadif=deint=interlaced,scale=trunc(iw/2)*2:trunc(ih/2)*2"
        << QStringList{"-c:v", "libx264", "-vf", "yadif=deint=interlaced,scale=trunc(iw/2)*2:trunc(ih/2)*2"}
        << QStringList{"", "", "Deint"};
    // A typed -filter:v is joined to the -vf chain as written.
    QTest::addRow("a typed filter joins as it stands")
        << ProfileText({even, FreeParam("Extra", 3, "-filter:v", "")}) << QList<ShownRow>{{3, "Extra", "hflip"}}
        << " -vf scale=trunc(iw/2)*2:trunc(ih/2)*2,hflip"
        << QStringList{"-vf", "scale=trunc(iw/2)*2:trunc(ih/2)*2,hflip"} << QStringList{"", "Even"};
}

void TestOptionSynthesis::filterRowsMakeOneChain()
{
    QFETCH(QByteArray, profile);
    QFETCH(QList<ShownRow>, shown);
    QFETCH(QString, text);
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, joinedInto);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = WriteProfile(dir, profile);
    QString options;
    BuildOptionString(path, *Edited(shown), options);
    QCOMPARE(options, text);

    const TNewInifile ini(path);
    QStringList added;
    QStringList joined;
    // The arguments of all contributions, run together, must equal the list holding each chain
    // once, so a joined contribution carries no arguments of its own.
    for (const ParameterContribution& contribution : ParameterContributions(ini, *Edited(shown))) {
        added += contribution.arguments;
        joined << contribution.joinedInto;
    }
    QCOMPARE(added, arguments);
    QCOMPARE(joined, joinedInto);
}

void TestOptionSynthesis::malformedProfileThrowsAndKeepsFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // LF line ends: a release of the store would rewrite them as CR LF.
    const QByteArray text = "[Main]\nPara=2\n0=Good\n1=Short Values\n"
                            "[Good]\nSort=1\ncmd=-a\nList=0\n"
                            "[Short Values]\nSort=1\ncmd=-c\nCaption=A,B,\nValue=x,\n";
    const QString path = WriteProfile(dir, text);
    QString options = QStringLiteral(" -pre 1");
    try {
        BuildOptionString(path, *Edited({{1, "Good", "1"}, {1, "Short Values", "B"}}), options);
        QFAIL("a value list shorter than the caption list must be reported");
    } catch (const ProfileError& error) {
        QCOMPARE(error.parameter(), QStringLiteral("Short Values"));
        QCOMPARE(error.profilePath(), path);
        QVERIFY(!error.problem().isEmpty());
    }
    // On the error the options are left exactly as they came in, with nothing from Good appended.
    QCOMPARE(options, QStringLiteral(" -pre 1"));
    // The file keeps its LF ends, so nothing was written back to it.
    QCOMPARE(ReadBytes(path), text);
}

void TestOptionSynthesis::missingProfileLeavesOptions()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Gone.apf"));
    QString options = QStringLiteral(" -keep me");
    // A missing profile adds nothing, throws nothing, and reading it must not create it.
    BuildOptionString(path, *Edited({}), options);
    QCOMPARE(options, QStringLiteral(" -keep me"));
    QVERIFY(!QFile::exists(path));
}

void TestOptionSynthesis::releasesStoreAfterSynthesis()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = WriteProfile(dir, "[Main]\nPara=1\n0=P\n[P]\ncmd=-c\nList=0\nReadOnly=1\nValue=v\n");
    QString options;
    BuildOptionString(path, *Edited({}), options);
    QCOMPARE(options, QStringLiteral(" -c v"));
    // The file came in with LF ends and now has CR LF: the store was written back by the time
    // BuildOptionString returned.
    QCOMPARE(ReadBytes(path),
             QByteArray("[Main]\r\nPara=1\r\n0=P\r\n[P]\r\ncmd=-c\r\nList=0\r\nReadOnly=1\r\nValue=v\r\n"));
}

void TestOptionSynthesis::loadedValuesFollowTheProfile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Size shows caption 1, which is 640x480; Codec, being fixed, shows its Caption AAC; Keys,
    // with Sort 9, takes grid 2 from Codec and shows its Caption with its blanks.
    const QString path = WriteProfile(
        dir, ProfileText({ListParam("Size", 1, "-s", "Original Size,640x480,", ",640x480,", 1),
                          FixedParam("Codec", 2, "-c:a", "AAC", "aac"), FreeParam("Keys", 9, "-g", " 250 ")}));
    const QList<ShownRow> rows = LoadedProfileValues(path);
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(0).grid, 1);
    QCOMPARE(rows.at(0).value, QStringLiteral("640x480"));
    QCOMPARE(rows.at(1).grid, 2);
    QCOMPARE(rows.at(1).value, QStringLiteral("AAC"));
    QCOMPARE(rows.at(2).grid, 2);
    QCOMPARE(rows.at(2).name, QStringLiteral("Keys"));
    QCOMPARE(rows.at(2).value, QStringLiteral(" 250 "));

    QString options;
    // The loaded rows fed straight back rebuild the switches: the caption 640x480 maps to its
    // value, the fixed aac ignores the shown AAC, and the typed text keeps its blanks.
    BuildOptionString(path, *Edited(rows), options);
    QCOMPARE(options, QStringLiteral(" -s 640x480 -c:a aac -g  250 "));
}

void TestOptionSynthesis::loadedValuesRejectIndexOutsideCaptions()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Index 2 points past the two captions, which are counted from 0.
    const QByteArray text = ProfileText({ListParam("Rate", 1, "-r", "A,B,", "x,y,", 2)});
    const QString path = WriteProfile(dir, text);
    QVERIFY_THROWS_EXCEPTION(ProfileError, LoadedProfileValues(path));
    // The refused file is left byte for byte as it was written.
    QCOMPARE(ReadBytes(path), text);
}

void TestOptionSynthesis::outputTypeIsPlainExtension_data()
{
    QTest::addColumn<QByteArray>("typeLine"); // the [Main] line, or none
    QTest::addColumn<QString>("extension");   // empty: a broken profile

    // Without a Type key the extension falls back to .mp4.
    QTest::addRow("no type at all") << QByteArray() << ".mp4";
    QTest::addRow("plain") << QByteArray("Type=mkv\n") << ".mkv";
    QTest::addRow("digits and capitals") << QByteArray("Type=MP3\n") << ".MP3";
    // Ten characters is the longest type accepted; eleven is refused below.
    QTest::addRow("ten characters") << QByteArray("Type=abcdefghij\n") << ".abcdefghij";
    // Climbing, separators of either kind, dots, blanks, non-ASCII bytes and control characters
    // are all refused, so among these rows only letters and digits pass.
    QTest::addRow("climbing") << QByteArray("Type=d/../../victim/planted.mp4\n") << "";
    QTest::addRow("separator") << QByteArray("Type=mp4/x\n") << "";
    QTest::addRow("backslash") << QByteArray("Type=mp4\\..\\x\n") << "";
    QTest::addRow("empty") << QByteArray("Type=\n") << "";
    QTest::addRow("dot") << QByteArray("Type=.\n") << "";
    QTest::addRow("two extensions") << QByteArray("Type=tar.gz\n") << "";
    QTest::addRow("blank") << QByteArray("Type= \n") << "";
    QTest::addRow("blank around") << QByteArray("Type=mp4 \n") << "";
    QTest::addRow("eleven characters") << QByteArray("Type=abcdefghijk\n") << "";
    QTest::addRow("not ASCII") << QByteArray("Type=m\xc3\xa4"
                                             "4\n")
                               << "";
    QTest::addRow("control character") << QByteArray("Type=mp\t4\n") << "";
}

// The extension outputs are named with is a plain one, or the profile is
// broken wherever its type is read: where the batch program and the window
// read it, and where the switches for a conversion are made.
void TestOptionSynthesis::outputTypeIsPlainExtension()
{
    QFETCH(QByteArray, typeLine);
    QFETCH(QString, extension);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray text = "[Main]\n" + typeLine + "Para=1\n0=P\n[P]\ncmd=-c\nList=0\nReadOnly=1\nValue=v\n";
    const QString path = WriteProfile(dir, text);

    QString options;
    // A valid type gives a dot followed by the type with its case unchanged, and synthesis goes on
    // as usual.
    if (!extension.isEmpty()) {
        const TNewInifile profile(path);
        QCOMPARE(ProfileExtOf(profile), extension);
        BuildOptionString(path, *Edited({}), options);
        QCOMPARE(options, QStringLiteral(" -c v"));
        return;
    }
    {
        const TNewInifile profile(path);
        try {
            ProfileExtOf(profile);
            QFAIL("the type must be refused");
        } catch (const ProfileError& error) {
            QCOMPARE(error.profilePath(), path);
            // The error is reported against the Type key.
            QCOMPARE(error.parameter(), QStringLiteral("Type"));
        }
    }
    // BuildOptionString refuses the same profile before adding anything, so options stays empty
    // and the file is not rewritten.
    QVERIFY_THROWS_EXCEPTION(ProfileError, BuildOptionString(path, *Edited({}), options));
    QCOMPARE(options, QString());
    QCOMPARE(ReadBytes(path), text);
}

// QTEST_GUILESS_MAIN makes only a QCoreApplication: these tests read and write files and build
// strings, with no widgets.
QTEST_GUILESS_MAIN(TestOptionSynthesis)
#include "tst_optionsynthesis.moc"
