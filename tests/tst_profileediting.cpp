// Editing stored profile values in the settings dialog: what OK writes into
// the profile, when the main window reloads, and "Save as..." copies.
#include "ProgramDir.h"
#include "RecordingDesktop.h"

#include "WindowLookup.h"
#include "core/storage/TNewInifile.h"
#include "gui/dialogs/ProfileEditing.h"
#include "gui/dialogs/TSettingForm.h"
#include "gui/widgets/ValueListEditor.h"
#include "gui/window/TMainForm.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

// One parameter of each kind, a list parameter marked read-only, one that
// falls back to the grid of the parameter before it and lacks its "Index",
// and a free one without a "Value" line.
const char kMixedProfile[] = R"([Main]
Type=avi
Para=6
0=Codec
1=Fixed
2=Free
3=Locked
4=Rate
5=Extra

[Codec]
Sort=1
cmd=-c
Caption=A,B,C,
Value=a,b,c,
Index=0

[Fixed]
Sort=1
ReadOnly=1
List=0
cmd=-f
Caption=Keep
Value=keep

[Free]
Sort=2
List=0
cmd=-t
Caption=old
Value=old

[Locked]
Sort=2
ReadOnly=1
Caption=X,Y,
Value=x,y,
Index=0

[Rate]
Sort=7
Caption=Low,High,
Value=l,h,

[Extra]
Sort=3
List=0
Caption=)";

// Splits on '\n' only, so each line of a raw string literal becomes one entry, and the result
// compares entry by entry with what fileLines reads back.
QStringList linesOf(const char* text)
{
    return QString::fromUtf8(text).split(u'\n');
}

// Builds a one-parameter profile whose "Index" picks the shown caption; for example, index 2 shows
// "L2". The tests check that value after a load or save.
QStringList profileWithIndex(int index)
{
    return {QStringLiteral("[Main]"),       QStringLiteral("Para=1"),
            QStringLiteral("0=Level"),      QStringLiteral("[Level]"),
            QStringLiteral("Sort=1"),       QStringLiteral("Caption=L0,L1,L2,"),
            QStringLiteral("Value=0,1,2,"), QStringLiteral("Index=%1").arg(index)};
}

// Returns an empty list when the file cannot be opened, so a comparison with expected lines fails
// rather than passing vacuously.
QStringList fileLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Saved profiles are split on "\r\n", so this expects CRLF line ends; a final CRLF leaves one
    // empty trailing entry, which the next step drops.
    QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

// An empty path stands for a cancelled save dialog. Both that and a missing file give an empty
// array, so saveAs reads an empty "before" as "nothing was there".
QByteArray fileBytes(const QString& path)
{
    if (path.isEmpty())
        return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void setValue(ValueListEditor* grid, const QString& key, const QString& value)
{
    // A missing row fails the check with the key as its message instead of writing into row -1.
    const int row = grid->FindRow(key);
    QVERIFY2(row >= 0, qPrintable(key));
    grid->SetValue(row, value);
}

// The main window shown on "Mixed", with "Other" beside it in the catalogue,
// and the settings dialog opened by "&Detail".
struct Fixture {
    // Members are destroyed in reverse order, so the main window goes before the program directory
    // and the recording desktop it uses.
    RecordingDesktop desktop;
    ProgramDir dir;
    std::unique_ptr<TMainForm> form;
    WindowLookup ui;
    QString mixed;
    QString other;

    TSettingForm* dialog() const { return form->settingForm(); }

    // Both profiles are written before the main window is built, so its catalogue lists them when
    // it starts.
    void open()
    {
        mixed = dir.writeProfile(QStringLiteral("Mixed"), linesOf(kMixedProfile));
        other = dir.writeProfile(QStringLiteral("Other"), profileWithIndex(0));
        form = std::make_unique<TMainForm>(dir.programFile());
        ui = WindowLookup(*form);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        ui.named<QComboBox>("cmbProfile")
            ->setCurrentIndex(ui.named<QComboBox>("cmbProfile")->findText(QStringLiteral("Mixed")));
        // Called directly after the programmatic selection so the main window loads "Mixed" before
        // the dialog opens from it.
        form->cmbProfileChange();
        ui.named<QPushButton>("bbtnSetting")->click();
        QVERIFY(dialog()->isVisible());
        // The dialog must open on the profile the main window shows; every test built on open()
        // relies on starting from "Mixed".
        QCOMPARE(dialog()->cmbProfile->currentText(), QStringLiteral("Mixed"));
    }

    void selectInDialog(const QString& name)
    {
        // Selects by position in the dialog's own catalogue and checks the name, so a missing
        // entry fails here.
        dialog()->SelectProfile(dialog()->cmbProfile->findText(name));
        QCOMPARE(dialog()->cmbProfile->currentText(), name);
    }
};

} // namespace

// Each slot builds its own fixture, so no profile file or window state carries over between tests
// or data rows.
class TestProfileEditing : public QObject
{
    Q_OBJECT

private slots:
    void saveWritesEachKindOfParameter();
    void listPositionIgnoresCase_data();
    void listPositionIgnoresCase();
    void okReloadsMainOnlyForSameProfile_data();
    void okReloadsMainOnlyForSameProfile();
    void detailLoadsAndSettingsKeepsEdits();
    void unsavableValueIsReported_data();
    void unsavableValueIsReported();
    void saveAs_data();
    void saveAs();
    void installedEditsGoToTheUsersCopy();
};

// Grid membership comes from "Sort": 1 is video, 2 is audio, 3 is advanced. "Rate" (Sort=7) is
// edited in the audio grid, the grid of "Locked" before it. The edits to the read-only "Fixed" and
// "Locked" are expected to leave the file as it was.
void TestProfileEditing::saveWritesEachKindOfParameter()
{
    Fixture fixture;
    fixture.open();
    TSettingForm* dialog = fixture.dialog();
    setValue(dialog->vleVideo, QStringLiteral("Codec"), QStringLiteral("C"));
    setValue(dialog->vleVideo, QStringLiteral("Fixed"), QStringLiteral("Changed"));
    setValue(dialog->vleAudio, QStringLiteral("Free"), QStringLiteral("T"));
    setValue(dialog->vleAudio, QStringLiteral("Locked"), QStringLiteral("Y"));
    setValue(dialog->vleAudio, QStringLiteral("Rate"), QStringLiteral("High"));
    setValue(dialog->vleAdvanced, QStringLiteral("Extra"), QStringLiteral("-x 1"));

    // Writes the grids straight to the file with no dialog button, so only the value mapping is
    // tested.
    SaveProfileValues(dialog->grids(), fixture.mixed);

    // "C" is third in "A,B,C," and gives Index=2. The free "Free" gets both Caption and Value.
    // "Rate" gains Index=1 for "High", and "Extra" gains a Value line; keys added this way appear
    // first in their section.
    const char* expected = R"([Main]
Type=avi
Para=6
0=Codec
1=Fixed
2=Free
3=Locked
4=Rate
5=Extra

[Codec]
Sort=1
cmd=-c
Caption=A,B,C,
Value=a,b,c,
Index=2

[Fixed]
Sort=1
ReadOnly=1
List=0
cmd=-f
Caption=Keep
Value=keep

[Free]
Sort=2
List=0
cmd=-t
Caption=T
Value=T

[Locked]
Sort=2
ReadOnly=1
Caption=X,Y,
Value=x,y,
Index=0

[Rate]
Index=1
Sort=7
Caption=Low,High,
Value=l,h,

[Extra]
Value=-x 1
Sort=3
List=0
Caption=-x 1)";
    QCOMPARE(fileLines(fixture.mixed), linesOf(expected));
    // A clean save raises no message through the desktop.
    QVERIFY(fixture.desktop.messages.isEmpty());
}

void TestProfileEditing::listPositionIgnoresCase_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("index");
    QTest::addRow("third caption") << "C" << 2;
    QTest::addRow("other letter case") << "b" << 1;
    // A shown value that matches no caption is stored as -1. The read default of 99 shows that an
    // Index line was still written.
    QTest::addRow("no caption") << "D" << -1;
}

void TestProfileEditing::listPositionIgnoresCase()
{
    QFETCH(QString, shown);
    QFETCH(int, index);
    Fixture fixture;
    fixture.open();
    setValue(fixture.dialog()->vleVideo, QStringLiteral("Codec"), shown);
    SaveProfileValues(fixture.dialog()->grids(), fixture.mixed);
    TNewInifile ini(fixture.mixed);
    QCOMPARE(ini.ReadInteger(QStringLiteral("Codec"), QStringLiteral("Index"), 99), index);
}

void TestProfileEditing::okReloadsMainOnlyForSameProfile_data()
{
    QTest::addColumn<bool>("sameProfile");
    QTest::addRow("same profile") << true;
    QTest::addRow("other profile") << false;
}

// OK saves the dialog's profile; the main window reloads only when that profile is the one it
// shows. A reload overwrites the one-batch edit made in the main window.
void TestProfileEditing::okReloadsMainOnlyForSameProfile()
{
    QFETCH(bool, sameProfile);
    Fixture fixture;
    fixture.open();
    TMainForm& form = *fixture.form;
    const WindowLookup& ui = fixture.ui;
    TSettingForm* dialog = fixture.dialog();
    // Switching the dialog to "Other" leaves the main window on "Mixed".
    if (!sameProfile)
        fixture.selectInDialog(QStringLiteral("Other"));
    // Values the user chose in the main window for the coming batch only.
    setValue(ui.named<ValueListEditor>("vleAudio"), QStringLiteral("Free"), QStringLiteral("mine"));
    if (sameProfile)
        setValue(dialog->vleVideo, QStringLiteral("Codec"), QStringLiteral("C"));
    else
        setValue(dialog->vleVideo, QStringLiteral("Level"), QStringLiteral("L2"));

    // A real mouse click, so the button's own handler runs, not a direct call.
    QTest::mouseClick(dialog->btnOK, Qt::LeftButton);

    QVERIFY(!dialog->isVisible());
    QVERIFY(form.isEnabled());
    QCOMPARE(ui.named<QComboBox>("cmbProfile")->currentText(), QStringLiteral("Mixed"));
    TNewInifile mixed(fixture.mixed);
    TNewInifile other(fixture.other);
    if (sameProfile) {
        QCOMPARE(mixed.ReadInteger(QStringLiteral("Codec"), QStringLiteral("Index"), 99), 2);
        QCOMPARE(ui.named<ValueListEditor>("vleVideo")->Values(QStringLiteral("Codec")), QStringLiteral("C"));
        // The reload replaced "mine" with the stored "old", proving the main grid was refilled
        // from the file.
        QCOMPARE(ui.named<ValueListEditor>("vleAudio")->Values(QStringLiteral("Free")), QStringLiteral("old"));
    } else {
        QCOMPARE(other.ReadInteger(QStringLiteral("Level"), QStringLiteral("Index"), 99), 2);
        QCOMPARE(mixed.ReadInteger(QStringLiteral("Codec"), QStringLiteral("Index"), 99), 0);
        QCOMPARE(ui.named<ValueListEditor>("vleAudio")->Values(QStringLiteral("Free")), QStringLiteral("mine"));
        // The main grid never received the parameter of "Other".
        QCOMPARE(ui.named<ValueListEditor>("vleVideo")->FindRow(QStringLiteral("Level")), -1);
    }
}

// Opening through "&Detail" shows the dialog's second tab and the main window's profile. Cancel
// keeps unsaved edits in the dialog, and "Settings" shows them again without reloading from disk.
void TestProfileEditing::detailLoadsAndSettingsKeepsEdits()
{
    RecordingDesktop desktop;
    ProgramDir dir;
    for (int i = 0; i < 3; ++i)
        dir.writeProfile(QStringLiteral("P%1").arg(i), profileWithIndex(i));
    TMainForm form(dir.programFile());
    const WindowLookup ui(form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    TSettingForm* dialog = form.settingForm();

    ui.named<QComboBox>("cmbProfile")->setCurrentIndex(2);
    form.cmbProfileChange();
    // Profile names end in their index digit, so the digit taken from the name fixes the expected
    // Index whatever order the catalogue uses.
    const QString third = ui.named<QComboBox>("cmbProfile")->currentText();
    ui.named<QPushButton>("bbtnSetting")->click();
    QCOMPARE(dialog->pgcSetting->currentIndex(), 1);
    QCOMPARE(dialog->cmbProfile->currentIndex(), 2);
    QCOMPARE(dialog->vleVideo->Values(QStringLiteral("Level")), QStringLiteral("L%1").arg(third.back()));

    // Cancel keeps the edit in the dialog; "Settings" shows it again unloaded.
    setValue(dialog->vleVideo, QStringLiteral("Level"), QStringLiteral("L0"));
    QTest::mouseClick(dialog->btnCancel, Qt::LeftButton);
    QVERIFY(form.isEnabled());
    const QString path = dir.profileFolder() + third + QStringLiteral(".apf");
    // Cancel wrote nothing: the file still holds the digit taken from the name.
    QCOMPARE(TNewInifile(path).ReadInteger(QStringLiteral("Level"), QStringLiteral("Index"), 99),
             third.back().digitValue());

    form.findChild<QAction*>(QStringLiteral("actSettings"))->trigger();
    // Opened through the menu action, the dialog starts on its first tab.
    QCOMPARE(dialog->pgcSetting->currentIndex(), 0);
    QCOMPARE(dialog->vleVideo->Values(QStringLiteral("Level")), QStringLiteral("L0"));
    QTest::mouseClick(dialog->btnOK, Qt::LeftButton);
    QCOMPARE(TNewInifile(path).ReadInteger(QStringLiteral("Level"), QStringLiteral("Index"), 99), 0);
    // The dialog is on the main window's profile, so OK reloads the main grid with "L0".
    QCOMPARE(ui.named<ValueListEditor>("vleVideo")->Values(QStringLiteral("Level")), QStringLiteral("L0"));
}

void TestProfileEditing::unsavableValueIsReported_data()
{
    QTest::addColumn<QString>("value");
    QTest::addRow("line break") << "a\nb";
    QTest::addRow("section bracket") << "a[b";
}

// A value the profile format cannot hold aborts the whole save. The valid "Codec" edit is not
// written either, one warning names the file, and the dialog still closes.
void TestProfileEditing::unsavableValueIsReported()
{
    QFETCH(QString, value);
    Fixture fixture;
    fixture.open();
    const QByteArray before = fileBytes(fixture.mixed);
    setValue(fixture.dialog()->vleVideo, QStringLiteral("Codec"), QStringLiteral("B"));
    setValue(fixture.dialog()->vleAudio, QStringLiteral("Free"), value);

    QTest::mouseClick(fixture.dialog()->btnOK, Qt::LeftButton);

    QCOMPARE(fixture.desktop.messages.size(), 1);
    const RecordingDesktop::Message& message = fixture.desktop.messages.constFirst();
    QCOMPARE(message.icon, Desktop::Icon::Warning);
    QVERIFY(message.text.contains(QStringLiteral("Mixed.apf")));
    QCOMPARE(fileBytes(fixture.mixed), before);
    QVERIFY(!fixture.dialog()->isVisible());
}

void TestProfileEditing::saveAs_data()
{
    // Destinations are relative to the program directory and are made absolute in the test.
    QTest::addColumn<QString>("destination"); // below the program directory; empty: the dialog is cancelled
    QTest::addColumn<QByteArray>("existing"); // what lies at the destination before; empty: nothing
    QTest::addColumn<int>("answer");          // to the question whether to replace it
    QTest::addColumn<bool>("sourceGone");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QString>("report"); // caption of the message, if one is expected

    // CRLF content as the program writes it; its presence makes the save ask whether to replace
    // the file.
    const QByteArray old("[Main]\r\nPara=0\r\n");
    QTest::addRow("new name") << "Profiles/Copy.apf" << QByteArray() << 0 << false << true << "";
    QTest::addRow("outside the profiles") << "elsewhere.apf" << QByteArray() << 0 << false << true << "";
    QTest::addRow("existing, replaced") << "Profiles/Copy.apf" << old << int(QMessageBox::Yes) << false << true
                                        << "Save as";
    QTest::addRow("existing, kept") << "Profiles/Copy.apf" << old << int(QMessageBox::No) << false << false
                                    << "Save as";
    // No bytes are pre-written here, yet the question is still expected because "Mixed.apf"
    // already exists at that path.
    QTest::addRow("over the source itself")
        << "Profiles/Mixed.apf" << QByteArray() << int(QMessageBox::Yes) << false << true << "Save as";
    QTest::addRow("cancelled") << "" << QByteArray() << 0 << false << false << "";
    QTest::addRow("folder missing") << "missing/Copy.apf" << QByteArray() << 0 << false << false << "Save as";
    // The source is deleted before the click, and the save ends silently with nothing written.
    QTest::addRow("source gone") << "Profiles/Copy.apf" << QByteArray() << 0 << true << false << "";
}

void TestProfileEditing::saveAs()
{
    QFETCH(QString, destination);
    QFETCH(QByteArray, existing);
    QFETCH(int, answer);
    QFETCH(bool, sourceGone);
    QFETCH(bool, written);
    QFETCH(QString, report);
    Fixture fixture;
    fixture.open();
    TSettingForm* dialog = fixture.dialog();
    // An empty destination passes an empty name to the save dialog, which stands for cancelling
    // it.
    const QString target = destination.isEmpty() ? QString() : fixture.dir.path() + destination;
    if (!existing.isEmpty())
        fixture.dir.write(destination, existing);
    const QByteArray source = fileBytes(fixture.mixed);
    // Read after any pre-written content, so it holds what must survive an unwritten save.
    const QByteArray before = fileBytes(target);
    if (sourceGone)
        QVERIFY(QFile::remove(fixture.mixed));
    setValue(dialog->vleVideo, QStringLiteral("Codec"), QStringLiteral("C"));
    setValue(dialog->vleAudio, QStringLiteral("Free"), QStringLiteral("T"));
    // Queued replies for the recording desktop: one save name, and a question answer only when a
    // question is expected.
    fixture.desktop.nextSaveNames << target;
    if (answer)
        fixture.desktop.nextAnswers << QMessageBox::StandardButton(answer);
    const int catalogue = dialog->cmbProfile->count();

    QTest::mouseClick(dialog->btnSaveAs, Qt::LeftButton);

    // The save dialog uses the profile filter and starts in the shipped profile folder, checked
    // whatever the outcome.
    QCOMPARE(fixture.desktop.saveFilters, QStringList{QStringLiteral("Profiles (*.apf) | apf")});
    // A portable program's user profiles are its shipped ones.
    QCOMPARE(fixture.desktop.saveFolders, QStringList{fixture.dir.profileFolder()});
    if (report.isEmpty()) {
        QVERIFY(fixture.desktop.messages.isEmpty());
    } else {
        QCOMPARE(fixture.desktop.messages.size(), 1);
        QCOMPARE(fixture.desktop.messages.constFirst().caption, report);
        // A nonzero answer means the replace question was shown, with Yes and No; any other report
        // is a plain warning.
        const bool asked = answer != 0;
        QCOMPARE(fixture.desktop.messages.constFirst().icon, asked ? Desktop::Icon::Question : Desktop::Icon::Warning);
        if (asked)
            QCOMPARE(fixture.desktop.messages.constFirst().buttons, QMessageBox::Yes | QMessageBox::No);
    }
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->cmbProfile->currentText(), QStringLiteral("Mixed"));
    // Saving a copy adds no entry to either catalogue, even when the copy lands in the profile
    // folder.
    QCOMPARE(dialog->cmbProfile->count(), catalogue);
    QCOMPARE(fixture.ui.named<QComboBox>("cmbProfile")->count(), catalogue);
    // The source must stay byte for byte the same unless it was itself the target.
    if (!sourceGone && target != fixture.mixed)
        QCOMPARE(fileBytes(fixture.mixed), source);
    if (written) {
        TNewInifile copy(target);
        // The copy holds the dialog's edits ("C" gives Index 2) and keeps untouched entries such
        // as "Fixed" and "Main/Type", so it is the whole profile, not only the edited values.
        QCOMPARE(copy.ReadInteger(QStringLiteral("Codec"), QStringLiteral("Index"), 99), 2);
        QCOMPARE(copy.ReadString(QStringLiteral("Free"), QStringLiteral("Value"), QString()), QStringLiteral("T"));
        QCOMPARE(copy.ReadString(QStringLiteral("Fixed"), QStringLiteral("Value"), QString()), QStringLiteral("keep"));
        QCOMPARE(copy.ReadString(QStringLiteral("Main"), QStringLiteral("Type"), QString()), QStringLiteral("avi"));
    } else if (!target.isEmpty()) {
        QCOMPARE(fileBytes(target), before);
        // An unwritten target keeps its old bytes and exists only if it existed before.
        QCOMPARE(QFileInfo::exists(target), !before.isEmpty());
    }
}

// An installed program's shipped profiles belong to the system: edits to
// one become the user's copy of it, made only once there is an edit, and
// later edits go to that copy; "Save as..." opens in the user's folder.
void TestProfileEditing::installedEditsGoToTheUsersCopy()
{
    // The shipped folder and a temporary user folder are passed directly to the save functions in
    // place of an installed layout.
    Fixture fixture;
    fixture.open();
    TSettingForm* dialog = fixture.dialog();
    QTemporaryDir user;
    QVERIFY(user.isValid());
    const QString shippedFolder = fixture.dir.profileFolder();
    const QString userFolder = user.path() + u'/';
    const QString copy = userFolder + QStringLiteral("Other.apf");
    const QByteArray shipped = fileBytes(fixture.other);
    // A well-formed profile, which writing its own values leaves as it is.
    fixture.selectInDialog(QStringLiteral("Other"));

    // Saving with no edit must not create the user's copy.
    SaveProfileEdits(dialog, dialog->grids(), shippedFolder, userFolder, QStringLiteral("Other"));
    QVERIFY(!QFileInfo::exists(copy));

    setValue(dialog->vleVideo, QStringLiteral("Level"), QStringLiteral("L2"));
    SaveProfileEdits(dialog, dialog->grids(), shippedFolder, userFolder, QStringLiteral("Other"));
    // The shipped file keeps its bytes while the edit lands in the user's copy.
    QCOMPARE(fileBytes(fixture.other), shipped);
    QCOMPARE(TNewInifile(copy).ReadInteger(QStringLiteral("Level"), QStringLiteral("Index"), 99), 2);

    setValue(dialog->vleVideo, QStringLiteral("Level"), QStringLiteral("L1"));
    // Once the copy exists, later edits rewrite it rather than the shipped file.
    SaveProfileEdits(dialog, dialog->grids(), shippedFolder, userFolder, QStringLiteral("Other"));
    QCOMPARE(fileBytes(fixture.other), shipped);
    QCOMPARE(TNewInifile(copy).ReadInteger(QStringLiteral("Level"), QStringLiteral("Index"), 99), 1);
    QVERIFY(fixture.desktop.messages.isEmpty());

    fixture.desktop.nextSaveNames << userFolder + QStringLiteral("Mine.apf");
    // For an installed program the save dialog opens in the user's folder instead of the shipped
    // one.
    SaveProfileCopy(dialog, dialog->grids(), shippedFolder, userFolder, QStringLiteral("Other"));
    QCOMPARE(fixture.desktop.saveFolders, QStringList{userFolder});
    QVERIFY(QFileInfo::exists(userFolder + QStringLiteral("Mine.apf")));
}

QTEST_MAIN(TestProfileEditing)
#include "tst_profileediting.moc"
