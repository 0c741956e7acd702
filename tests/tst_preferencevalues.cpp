// The preferences as data: what each section of Preferences.ini reads as,
// with its defaults and its out-of-range values, and what is written back.
#include "ProgramDir.h"

#include "core/storage/PreferenceValues.h"
#include "core/storage/TNewInifile.h"

#include <QtTest>

// Registered so that both types can serve as QTest data columns.
Q_DECLARE_METATYPE(PreferenceSection)
Q_DECLARE_METATYPE(PreferenceValues)

namespace {

// Stands for the program directory in the tables.
const QString kProgram = QStringLiteral("PROGRAM");

// Sets the seven older fields; the rest keep what a default-constructed PreferenceValues holds,
// which the rows with absent or rejected keys expect to match what is read.
PreferenceValues values(const QString& outputPath, int profile, int synMode, bool autoOpenDir, bool autoExit,
                        bool autoTurnOff, bool overwrite)
{
    PreferenceValues result;
    result.outputPath = outputPath;
    result.profile = profile;
    result.synMode = synMode;
    result.autoOpenDir = autoOpenDir;
    result.autoExit = autoExit;
    result.autoTurnOff = autoTurnOff;
    result.overwrite = overwrite;
    return result;
}

// Adds the simultaneous count, with 0 shown as Auto, and the skipping flag.
PreferenceValues withRuns(PreferenceValues values, int simultaneous, bool skipConverted)
{
    values.simultaneous = simultaneous;
    values.skipConverted = skipConverted;
    return values;
}

// Always turns copying on; only the exact-cuts flag is a parameter.
PreferenceValues copying(PreferenceValues values, bool exactCuts)
{
    values.copyWhenFits = true;
    values.exactClipCuts = exactCuts;
    return values;
}

// Puts the whole value on one line, so a failed comparison shows every field side by side.
QString describe(const PreferenceValues& v)
{
    return QStringLiteral("path \"%1\" profile %2 syn %3 open %4 exit %5 off %6 overwrite %7 at once %8 skip %9")
               .arg(v.outputPath)
               .arg(v.profile)
               .arg(v.synMode)
               .arg(v.autoOpenDir)
               .arg(v.autoExit)
               .arg(v.autoTurnOff)
               .arg(v.overwrite)
               .arg(v.simultaneous)
               .arg(v.skipConverted) +
           QStringLiteral(" copy %1 exact %2").arg(v.copyWhenFits).arg(v.exactClipCuts);
}

} // namespace

class TestPreferenceValues : public QObject
{
    Q_OBJECT

private slots:
    void read_data();
    void read();
    void write_data();
    void write();
    void writtenValuesReadBack_data();
    void writtenValuesReadBack();
};

// profileCount is how many profiles exist; with three, a stored Profile=3 or Syn Mode=3 reads as
// -1. Without a file, Main selects profile 0 when there are profiles and -1 when there are none,
// while Default selects none and leaves Auto Open Dir off.
void TestPreferenceValues::read_data()
{
    QTest::addColumn<QByteArray>("stored"); // empty: no file
    QTest::addColumn<PreferenceSection>("section");
    QTest::addColumn<int>("profileCount");
    QTest::addColumn<PreferenceValues>("expected");

    const auto Main = PreferenceSection::Main;
    const auto Default = PreferenceSection::Default;
    const QByteArray both("[Main]\r\nOutput Path=/main/\r\nAuto Exit=1\r\nProfile=1\r\n"
                          "[Default]\r\nOutput Path=/default/\r\nAuto Open Dir=1\r\nProfile=2\r\n");

    QTest::addRow("no file, Main") << QByteArray() << Main << 3 << values(kProgram, 0, 0, true, false, false, true);
    QTest::addRow("no file, Main, no profiles")
        << QByteArray() << Main << 0 << values(kProgram, -1, 0, true, false, false, true);
    QTest::addRow("no file, Default") << QByteArray() << Default << 3
                                      << values(kProgram, -1, 0, false, false, false, true);
    QTest::addRow("every key stored")
        << QByteArray("[Main]\r\nOutput Path=/v/\r\nProfile=2\r\nSyn Mode=1\r\nAuto Open Dir=0\r\nAuto Exit=1\r\n"
                      "Auto Turn Off=1\r\nOverwrite=0\r\n")
        << Main << 3 << values(QStringLiteral("/v/"), 2, 1, false, true, true, false);
    QTest::addRow("beyond the lists") << QByteArray("[Main]\r\nProfile=3\r\nSyn Mode=3\r\n") << Main << 3
                                      << values(kProgram, -1, -1, true, false, false, true);
    QTest::addRow("negative") << QByteArray("[Main]\r\nProfile=-1\r\nSyn Mode=-1\r\n") << Main << 3
                              << values(kProgram, -1, -1, true, false, false, true);
    // Text that is no number reads as 0 for Profile and Syn Mode, unlike an out-of-range number;
    // yes is no boolean and keeps Overwrite's default, while false is read as false.
    QTest::addRow("values that do not convert")
        << QByteArray("[Main]\r\nProfile=x\r\nSyn Mode=abc\r\nOverwrite=yes\r\nAuto Open Dir=false\r\n") << Main << 3
        << values(kProgram, 0, 0, false, false, false, true);
    QTest::addRow("empty output path") << QByteArray("[Main]\nOutput Path=\n") << Main << 3
                                       << values(QString(""), 0, 0, true, false, false, true);
    QTest::addRow("Main beside Default") << both << Main << 3
                                         << values(QStringLiteral("/main/"), 1, 0, true, true, false, true);
    // Each section is read on its own: Default takes its own folder and Auto Open Dir but not
    // Main's Auto Exit, and gives profile -1 even for a stored 2 within the three profiles.
    QTest::addRow("Default beside Main") << both << Default << 3
                                         << values(QStringLiteral("/default/"), -1, 0, true, false, false, true);
    const PreferenceValues plain = values(kProgram, 0, 0, true, false, false, true);
    QTest::addRow("several at once, skipping")
        << QByteArray("[Main]\r\nSimultaneous Conversions=3\r\nSkip Converted=1\r\n") << Main << 3
        << withRuns(plain, 3, true);
    QTest::addRow("at once: Auto") << QByteArray("[Main]\r\nSimultaneous Conversions=0\r\n") << Main << 3
                                   << withRuns(plain, 0, false);
    // A negative count, 100000 and plain text all fall back to the plain value, and so does Skip
    // Converted=yes.
    QTest::addRow("at once: negative") << QByteArray("[Main]\r\nSimultaneous Conversions=-2\r\n") << Main << 3 << plain;
    QTest::addRow("at once: absurdly many")
        << QByteArray("[Main]\r\nSimultaneous Conversions=100000\r\n") << Main << 3 << plain;
    QTest::addRow("at once: no number") << QByteArray(
                                               "[Main]\r\nSimultaneous Conversions=two\r\nSkip Converted=yes\r\n")
                                        << Main << 3 << plain;
    QTest::addRow("copying what fits, inexact cuts")
        << QByteArray("[Main]\r\nCopy When Fits=1\r\nExact Clip Cuts=0\r\n") << Main << 3 << copying(plain, false);
}

void TestPreferenceValues::read()
{
    QFETCH(QByteArray, stored);
    QFETCH(PreferenceSection, section);
    QFETCH(int, profileCount);
    QFETCH(PreferenceValues, expected);
    ProgramDir dir;
    // An empty stored value means no file is written at all.
    if (!stored.isEmpty())
        dir.write(QStringLiteral("Preferences.ini"), stored);
    // kProgram is swapped for this run's directory only here, because the path is not known when
    // the table is built.
    if (expected.outputPath == kProgram)
        expected.outputPath = dir.path();

    const TNewInifile ini(dir.preferencesFile());
    const PreferenceValues read = ReadPreferenceValues(ini, section, dir.path(), profileCount);
    QCOMPARE(describe(read), describe(expected));
    // describe prints a null and an empty folder alike, so nullness is compared on its own.
    QCOMPARE(read.outputPath.isNull(), expected.outputPath.isNull());
}

// withProfile picks WritePreferenceValues, which also writes Profile; otherwise WriteGeneralValues
// leaves any stored Profile as it was. In the expected bytes, keys already stored keep their
// place, and unknown keys and other sections are kept.
void TestPreferenceValues::write_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("withProfile"); // WritePreferenceValues, else WriteGeneralValues
    QTest::addColumn<PreferenceValues>("written");
    QTest::addColumn<QByteArray>("expected");

    const PreferenceValues defaults = values(QStringLiteral("/p/"), 0, 0, true, false, false, true);
    // The general keys of a first run, without Profile; firstRun.mid(8) drops the 8 bytes of the
    // [Main] header line, so a row can put new keys between the header and these.
    const QByteArray firstRun("[Main]\r\nOverwrite=1\r\nAuto Turn Off=0\r\nAuto Exit=0\r\nAuto Open Dir=1\r\n"
                              "Syn Mode=0\r\nOutput Path=/p/\r\n");
    QTest::addRow("first run, window closed") << QByteArray() << true << defaults << firstRun + "Profile=0\r\n";
    QTest::addRow("first run, dialog OK") << QByteArray() << false << defaults << firstRun;
    QTest::addRow("over stored keys")
        << QByteArray("[Main]\r\nVersion=3.0\r\nOverwrite=1\r\nProfile=0\r\nNote=kept\r\n"
                      "[Default]\r\nAuto Exit=1\r\n")
        << true << values(QStringLiteral("/q/"), -1, -1, false, true, true, false)
        << QByteArray("[Main]\r\nAuto Turn Off=1\r\nAuto Exit=1\r\nAuto Open Dir=0\r\nSyn Mode=-1\r\n"
                      "Output Path=/q/\r\nVersion=3.0\r\nOverwrite=0\r\nProfile=-1\r\nNote=kept\r\n"
                      "[Default]\r\nAuto Exit=1\r\n");
    // The written profile of -1 is not stored: the Profile=2 already in the file stays.
    QTest::addRow("dialog OK leaves the profile")
        << QByteArray("[Main]\r\nProfile=2\r\n") << false
        << values(QStringLiteral("/p/"), -1, 2, true, false, false, true)
        << QByteArray("[Main]\r\nOverwrite=1\r\nAuto Turn Off=0\r\nAuto Exit=0\r\nAuto Open Dir=1\r\nSyn Mode=2\r\n"
                      "Output Path=/p/\r\nProfile=2\r\n");
    // The keys of several conversions at once come only once they are
    // chosen, and then stay, even when set back.
    QTest::addRow("first run, several at once, skipping")
        << QByteArray() << false << withRuns(defaults, 0, true)
        << QByteArray("[Main]\r\nSkip Converted=1\r\nSimultaneous Conversions=0\r\n") + firstRun.mid(8);
    // Once stored, these keys are written even at their defaults: a count of 1 and skipping off.
    QTest::addRow("set back to one at a time")
        << QByteArray("[Main]\r\nSimultaneous Conversions=4\r\nSkip Converted=1\r\n") << false << defaults
        << QByteArray("[Main]\r\nOverwrite=1\r\nAuto Turn Off=0\r\nAuto Exit=0\r\nAuto Open Dir=1\r\nSyn Mode=0\r\n"
                      "Output Path=/p/\r\nSimultaneous Conversions=1\r\nSkip Converted=0\r\n");
    // Copying and inexact cuts likewise: a file of someone who never chose
    // them stays as it was.
    QTest::addRow("first run, copying with inexact cuts")
        << QByteArray() << false << copying(defaults, false)
        << QByteArray("[Main]\r\nExact Clip Cuts=0\r\nCopy When Fits=1\r\n") + firstRun.mid(8);
    // Copying turned back off is written as Copy When Fits=0 and Exact Clip Cuts=1.
    QTest::addRow("copying set back")
        << QByteArray("[Main]\r\nCopy When Fits=1\r\nExact Clip Cuts=0\r\n") << false << defaults
        << QByteArray("[Main]\r\nOverwrite=1\r\nAuto Turn Off=0\r\nAuto Exit=0\r\nAuto Open Dir=1\r\nSyn Mode=0\r\n"
                      "Output Path=/p/\r\nCopy When Fits=0\r\nExact Clip Cuts=1\r\n");
}

void TestPreferenceValues::write()
{
    QFETCH(QByteArray, stored);
    QFETCH(bool, withProfile);
    QFETCH(PreferenceValues, written);
    QFETCH(QByteArray, expected);
    ProgramDir dir;
    if (!stored.isEmpty())
        dir.write(QStringLiteral("Preferences.ini"), stored);

    TNewInifile ini(dir.preferencesFile());
    if (withProfile)
        WritePreferenceValues(ini, written);
    else
        WriteGeneralValues(ini, written);
    // The file is read only after Free.
    ini.Free();
    QCOMPARE(dir.read(QStringLiteral("Preferences.ini")), expected);
}

// Each row must come back unchanged after a write and a read, the -1 selections and the empty
// folder included.
void TestPreferenceValues::writtenValuesReadBack_data()
{
    QTest::addColumn<PreferenceValues>("written");
    QTest::addRow("defaults") << values(QStringLiteral("/p/"), 0, 0, true, false, false, true);
    QTest::addRow("every value turned") << values(QStringLiteral("/other folder/"), 2, 2, false, true, true, false);
    QTest::addRow("nothing selected") << values(QString(""), -1, -1, true, false, false, true);
    QTest::addRow("several at once") << withRuns(values(QStringLiteral("/p/"), 0, 0, true, false, false, true), 6,
                                                 true);
    QTest::addRow("Auto at once") << withRuns(values(QStringLiteral("/p/"), 0, 0, true, false, false, true), 0, false);
}

void TestPreferenceValues::writtenValuesReadBack()
{
    QFETCH(PreferenceValues, written);
    ProgramDir dir;
    {
        TNewInifile ini(dir.preferencesFile());
        WritePreferenceValues(ini, written);
        ini.Free();
    }
    const TNewInifile ini(dir.preferencesFile());
    // Three profiles, so the profile 2 in one row is within range.
    QCOMPARE(describe(ReadPreferenceValues(ini, PreferenceSection::Main, dir.path(), 3)), describe(written));
}

QTEST_MAIN(TestPreferenceValues)
#include "tst_preferencevalues.moc"
