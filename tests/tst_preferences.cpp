// Preferences: what the first run writes, what a stored file restores, and
// the settings dialog's General tab (OK, Cancel, Load Default, Browse, Open).
#include "ProgramDir.h"
#include "RecordingDesktop.h"

#include "WindowLookup.h"
#include "core/conversion/SimultaneousRuns.h"
#include "core/storage/Preferences.h"
#include "gui/dialogs/TSettingForm.h"
#include "gui/window/TMainForm.h"

#include "core/storage/Preferences.h"
#include <QAction>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QtTest>

// Each slot makes its own RecordingDesktop and ProgramDir before any main window; declared first,
// they are destroyed after the window, so a window saving on close still has both.
class TestPreferences : public QObject
{
    Q_OBJECT

private slots:
    void firstRunWritesTheMainSection_data();
    void firstRunWritesTheMainSection();
    void storedValuesComeBack_data();
    void storedValuesComeBack();
    void outOfRangeProfileSelectsNothing();
    void cancelKeepsTheEditedControls();
    void okStoresAndDisablesTheMainWindowWhileShown();
    void loadDefaultAsksFirst();
    void browseAndOpen();
    void severalAtOnceAndSkipping();
    void choicesSurviveACrash();
    void copyingWhatFits();

private:
    // The whole Preferences.ini of a first run, byte for byte: these keys in this order, CRLF line
    // ends, and Profile last; mainSection with a folder of /p/ and profile 2 ends with Output
    // Path=/p/ and then Profile=2. It serves both as an expectation and as a stored file.
    static QByteArray mainSection(const QString& outputPath, int profile)
    {
        return "[Main]\r\nOverwrite=1\r\nAuto Turn Off=0\r\nAuto Exit=0\r\nAuto Open Dir=1\r\nSyn Mode=0\r\n"
               "Output Path=" +
               outputPath.toUtf8() + "\r\nProfile=" + QByteArray::number(profile) + "\r\n";
    }
};

// One profile on disk gives a stored Profile of 0; with none, -1 is still written.
void TestPreferences::firstRunWritesTheMainSection_data()
{
    QTest::addColumn<bool>("withProfile");
    QTest::addColumn<int>("profile");
    QTest::addRow("one profile") << true << 0;
    QTest::addRow("no profile") << false << -1;
}

// The form lives in its own block, so it is closed and destroyed before the file is read; the
// dialog's controls are checked before the settings window is ever shown.
void TestPreferences::firstRunWritesTheMainSection()
{
    QFETCH(bool, withProfile);
    QFETCH(int, profile);
    RecordingDesktop desktop;
    ProgramDir dir;
    // A profile with a type line, so the profile list holds exactly one entry.
    if (withProfile)
        dir.writeProfile(QStringLiteral("Only"), {QStringLiteral("[Main]"), QStringLiteral("Type=avi")});
    {
        TMainForm form(dir.programFile());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        TSettingForm* dialog = form.settingForm();
        // With no Preferences.ini the output folder is the program directory itself.
        QCOMPARE(dialog->edtOutputDir->text(), dir.path());
        QCOMPARE(dialog->cmbSyn->currentText(), QStringLiteral("Auto"));
        QVERIFY(dialog->chkOpenDir->isChecked());
        QVERIFY(!dialog->chkExit->isChecked());
        QVERIFY(!dialog->chkTurnoff->isChecked());
        QVERIFY(dialog->rdbOverWrite->isChecked());
        QVERIFY(!dialog->rdbRename->isChecked());
        // The simultaneous list starts with Auto, yet a first run selects one at a time.
        QCOMPARE(dialog->cmbSimultaneous->currentText(), QStringLiteral("1"));
        QCOMPARE(dialog->cmbSimultaneous->itemText(0), QStringLiteral("Auto"));
        QVERIFY(!dialog->chkSkipConverted->isChecked());
        form.close();
    }
    // Compared whole, so any extra key, such as the simultaneous or copying keys, fails the row.
    QCOMPARE(dir.read(QStringLiteral("Preferences.ini")), mainSection(dir.path(), profile));
}

// A null outputPath stands for the program directory. Syn Mode=7 lies outside the list and reads
// as -1; Overwrite=yes is no boolean and keeps the default true, while Auto Open Dir=false reads
// as false. The last row uses bare LF line ends.
void TestPreferences::storedValuesComeBack_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("outputPath");
    QTest::addColumn<bool>("overwrite");
    QTest::addColumn<int>("syn");
    QTest::addColumn<bool>("openDir");

    QTest::addRow("rename") << QByteArray("[Main]\r\nOverwrite=0\r\nOutput Path=/videos/\r\n")
                            << QStringLiteral("/videos/") << false << 0 << true;
    QTest::addRow("not a boolean") << QByteArray("[Main]\r\nOverwrite=yes\r\nSyn Mode=2\r\nAuto Open Dir=false\r\n")
                                   << QString() << true << 2 << false;
    QTest::addRow("empty output path") << QByteArray("[Main]\nOutput Path=\nSyn Mode=7\n") << QStringLiteral("") << true
                                       << -1 << true;
}

void TestPreferences::storedValuesComeBack()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, outputPath);
    QFETCH(bool, overwrite);
    QFETCH(int, syn);
    QFETCH(bool, openDir);
    RecordingDesktop desktop;
    ProgramDir dir;
    dir.write(QStringLiteral("Preferences.ini"), stored);
    // QString() is null while QStringLiteral("") is only empty, so only the empty-path row keeps
    // the stored empty folder instead of the program directory.
    const QString expectedPath = outputPath.isNull() ? dir.path() : outputPath;

    TMainForm form(dir.programFile());
    const WindowLookup ui(form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // edtOutputdir, with a lower-case d, is the main window's field, not the dialog's
    // edtOutputDir.
    QCOMPARE(ui.named<QLineEdit>("edtOutputdir")->text(), expectedPath);
    QCOMPARE(form.settingForm()->rdbOverWrite->isChecked(), overwrite);
    QCOMPARE(form.settingForm()->rdbRename->isChecked(), !overwrite);
    QCOMPARE(form.settingForm()->cmbSyn->currentIndex(), syn);
    QCOMPARE(form.settingForm()->chkOpenDir->isChecked(), openDir);
    form.close();
    // Closing writes back what was shown, the -1 and the empty folder included, with CRLF line
    // ends even when the stored file had LF.
    const QByteArray saved = dir.read(QStringLiteral("Preferences.ini"));
    QVERIFY(saved.contains("Syn Mode=" + QByteArray::number(syn) + "\r\n"));
    QVERIFY(saved.contains("Output Path=" + expectedPath.toUtf8() + "\r\n"));
}

// Three profiles, indices 0 to 2, against a stored Profile of 7: nothing is selected, no extension
// is chosen, -1 is stored at close and no message is shown.
void TestPreferences::outOfRangeProfileSelectsNothing()
{
    RecordingDesktop desktop;
    ProgramDir dir;
    for (const char* name : {"A", "B", "C"})
        dir.writeProfile(QString::fromLatin1(name), {QStringLiteral("[Main]")});
    dir.write(QStringLiteral("Preferences.ini"), "[Main]\r\nProfile=7\r\n");
    {
        TMainForm form(dir.programFile());
        const WindowLookup ui(form);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(ui.named<QComboBox>("cmbProfile")->currentIndex(), -1);
        QVERIFY(form.profileExt().isEmpty());
        form.close();
    }
    QVERIFY(dir.read(QStringLiteral("Preferences.ini")).contains("Profile=-1\r\n"));
    QVERIFY(desktop.messages.isEmpty());
}

// Cancel only hides the dialog: the unchecked box stays unchecked and is not written then, but the
// main window's close later stores it as 0.
void TestPreferences::cancelKeepsTheEditedControls()
{
    RecordingDesktop desktop;
    ProgramDir dir;
    {
        TMainForm form(dir.programFile());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.findChild<QAction*>(QStringLiteral("actSettings"))->trigger();
        TSettingForm* dialog = form.settingForm();
        QVERIFY(dialog->isVisible());
        // The General tab comes first, and the tab captions carry their padding blanks.
        QCOMPARE(dialog->pgcSetting->currentIndex(), 0);
        QCOMPARE(dialog->pgcSetting->tabText(0), QStringLiteral("     General     "));
        QCOMPARE(dialog->pgcSetting->tabText(1), QStringLiteral("     Profiles     "));
        dialog->chkOpenDir->setChecked(false);
        QTest::mouseClick(dialog->btnCancel, Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
        QVERIFY(form.isEnabled());
        QVERIFY(!dialog->chkOpenDir->isChecked());
        // Neither showing the dialog nor Cancel has written this key yet.
        QVERIFY(!dir.read(QStringLiteral("Preferences.ini")).contains("Auto Open Dir"));
        form.close();
    }
    QVERIFY(dir.read(QStringLiteral("Preferences.ini")).contains("Auto Open Dir=0\r\n"));
}

// Opening the dialog disables the main window and copies its typed folder in; OK hides the dialog,
// enables the window again, copies the folder back and writes the general keys at once.
void TestPreferences::okStoresAndDisablesTheMainWindowWhileShown()
{
    RecordingDesktop desktop;
    ProgramDir dir;
    TMainForm form(dir.programFile());
    const WindowLookup ui(form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    ui.named<QLineEdit>("edtOutputdir")->setText(QStringLiteral("/typed/"));
    form.tbtnSettingClick();
    TSettingForm* dialog = form.settingForm();
    QVERIFY(!form.isEnabled());
    QVERIFY(dialog->isEnabled());
    QCOMPARE(dialog->edtOutputDir->text(), QStringLiteral("/typed/"));
    dialog->edtOutputDir->setText(QStringLiteral("/elsewhere/"));
    dialog->rdbRename->setChecked(true);
    dialog->chkExit->setChecked(true);
    QTest::mouseClick(dialog->btnOK, Qt::LeftButton);
    QVERIFY(!dialog->isVisible());
    QVERIFY(form.isEnabled());
    QCOMPARE(ui.named<QLineEdit>("edtOutputdir")->text(), QStringLiteral("/elsewhere/"));
    const QByteArray saved = dir.read(QStringLiteral("Preferences.ini"));
    // There is no Profile line: OK writes only the general values, not the profile choice.
    QCOMPARE(saved, QByteArray("[Main]\r\nOverwrite=0\r\nAuto Turn Off=0\r\nAuto Exit=1\r\nAuto Open Dir=1\r\n"
                               "Syn Mode=0\r\nOutput Path=/elsewhere/\r\n"));
}

// Load Default asks first: No changes nothing; Yes fills the controls from the defaults without
// writing a Default section; an unreadable file is reported after the question and leaves the
// controls as they were.
void TestPreferences::loadDefaultAsksFirst()
{
    RecordingDesktop desktop;
    ProgramDir dir;
    dir.write(QStringLiteral("Preferences.ini"), "[Main]\r\nSyn Mode=2\r\nOverwrite=0\r\nOutput Path=/x/\r\n");
    TMainForm form(dir.programFile());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.tbtnSettingClick();
    TSettingForm* dialog = form.settingForm();
    // The stored file has no Auto Open Dir key, so the box shows its default, checked.
    QVERIFY(dialog->chkOpenDir->isChecked());

    desktop.nextAnswers = {QMessageBox::No};
    dialog->btnDefaultClick();
    QCOMPARE(desktop.messages.size(), 1);
    QCOMPARE(desktop.messages[0].caption, QStringLiteral("Load Default"));
    QCOMPARE(desktop.messages[0].text, QStringLiteral("Are you sure to load the default preferences?"));
    QCOMPARE(desktop.messages[0].icon, Desktop::Icon::Question);
    // After No, Syn Mode stays at the stored 2.
    QCOMPARE(dialog->cmbSyn->currentIndex(), 2);

    desktop.nextAnswers = {QMessageBox::Yes};
    dialog->btnDefaultClick();
    QCOMPARE(dialog->edtOutputDir->text(), dir.path());
    QCOMPARE(dialog->cmbSyn->currentText(), QStringLiteral("Auto"));
    // Unlike a first run, the defaults loaded here leave Auto Open Dir off.
    QVERIFY(!dialog->chkOpenDir->isChecked());
    QVERIFY(dialog->rdbOverWrite->isChecked());
    QVERIFY(!dialog->rdbRename->isChecked());
    QVERIFY(!dir.read(QStringLiteral("Preferences.ini")).contains("Default"));

    // A file that cannot be read is reported as such, and nothing changes.
    dialog->cmbSyn->setCurrentIndex(2);
    QVERIFY(QFile::remove(dir.path() + QStringLiteral("Preferences.ini")));
    // A link to /proc/self/mem stands where the file was, and the test expects reading it to fail.
    QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), dir.path() + QStringLiteral("Preferences.ini")));
    desktop.messages.clear();
    desktop.nextAnswers = {QMessageBox::Yes};
    dialog->btnDefaultClick();
    // Two messages: the question at index 0, then the read failure at index 1.
    QCOMPARE(desktop.messages.size(), 2);
    QCOMPARE(desktop.messages[1].caption, QStringLiteral("Cannot read"));
    QVERIFY2(desktop.messages[1].text.contains(QStringLiteral("could not be read")),
             qPrintable(desktop.messages[1].text));
    // The combo set to 2 just before is left alone.
    QCOMPARE(dialog->cmbSyn->currentIndex(), 2);
    QVERIFY(QFile::remove(dir.path() + QStringLiteral("Preferences.ini")));
}

void TestPreferences::browseAndOpen()
{
    RecordingDesktop desktop;
    ProgramDir dir;
    TMainForm form(dir.programFile());
    const WindowLookup ui(form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    // Three queued answers: a folder gains a trailing slash, the root keeps its single slash, and
    // a null string acts as a cancel that leaves the field unchanged.
    desktop.nextFolders = {QStringLiteral("/media/clips"), QStringLiteral("/"), QString()};
    QTest::mouseClick(ui.named<QPushButton>("bbtnBrowser"), Qt::LeftButton);
    QCOMPARE(ui.named<QLineEdit>("edtOutputdir")->text(), QStringLiteral("/media/clips/"));
    QCOMPARE(desktop.folderTitles.last(), QStringLiteral("Select the output directory."));
    QTest::mouseClick(ui.named<QPushButton>("bbtnBrowser"), Qt::LeftButton);
    QCOMPARE(ui.named<QLineEdit>("edtOutputdir")->text(), QStringLiteral("/"));
    QTest::mouseClick(ui.named<QPushButton>("bbtnBrowser"), Qt::LeftButton); // cancelled
    QCOMPARE(ui.named<QLineEdit>("edtOutputdir")->text(), QStringLiteral("/"));

    // Open on a folder that does not exist neither opens anything nor shows a message.
    ui.named<QLineEdit>("edtOutputdir")->setText(dir.path() + QStringLiteral("missing/"));
    QTest::mouseClick(ui.named<QPushButton>("bbtnOpen"), Qt::LeftButton);
    QVERIFY(desktop.opened.isEmpty());
    ui.named<QLineEdit>("edtOutputdir")->setText(dir.path());
    QTest::mouseClick(ui.named<QPushButton>("bbtnOpen"), Qt::LeftButton);
    QCOMPARE(desktop.opened, QList<QUrl>{QUrl::fromLocalFile(dir.path())});
    QVERIFY(desktop.messages.isEmpty());

    // A desktop without a file manager: the user is told, not left waiting.
    desktop.canOpen = false;
    // The open is still attempted, so two are recorded, and its failure becomes one message naming
    // the folder.
    QTest::mouseClick(ui.named<QPushButton>("bbtnOpen"), Qt::LeftButton);
    QCOMPARE(desktop.opened.size(), 2);
    QCOMPARE(desktop.messages.size(), 1);
    QCOMPARE(desktop.messages[0].caption, QStringLiteral("Output directory"));
    QCOMPARE(desktop.messages[0].text,
             QStringLiteral("The output directory \"%1\" could not be opened: this desktop has no program set up to "
                            "show folders.")
                 .arg(dir.path()));
}

// The two choices below the overwrite group: read from the file, shown,
// and stored again when the window closes.
void TestPreferences::severalAtOnceAndSkipping()
{
    // Simultaneous Conversions=0 shows as Auto, and Skip Converted=1 checks the box.
    RecordingDesktop desktop;
    ProgramDir dir;
    dir.write(QStringLiteral("Preferences.ini"), "[Main]\r\nSimultaneous Conversions=0\r\nSkip Converted=1\r\n");
    {
        TMainForm form(dir.programFile());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        TSettingForm* dialog = form.settingForm();
        QCOMPARE(dialog->cmbSimultaneous->currentText(), QStringLiteral("Auto"));
        QVERIFY(dialog->chkSkipConverted->isChecked());
        // Up to the machine's cores; a number from a bigger machine stays.
        QCOMPARE(dialog->cmbSimultaneous->count(), UsableCores() + 1);
        // A count above the cores is kept as an extra item: with 4 usable cores the list holds
        // Auto and 1 to 4, and a count of 7 is added and shown as 7.
        PreferenceValues values = dialog->GeneralValues();
        values.simultaneous = UsableCores() + 3;
        dialog->SetGeneralValues(values);
        QCOMPARE(dialog->cmbSimultaneous->currentText(), QString::number(UsableCores() + 3));
        dialog->chkSkipConverted->setChecked(false);
        // The close stores both the count outside the list and the cleared box.
        form.close();
    }
    const QByteArray saved = dir.read(QStringLiteral("Preferences.ini"));
    QVERIFY(saved.contains("Simultaneous Conversions=" + QByteArray::number(UsableCores() + 3) + "\r\n"));
    QVERIFY(saved.contains("Skip Converted=0\r\n"));
}

// The profile and the output folder are on disk once chosen, not only after
// a clean close: a window that goes without closing keeps them.
void TestPreferences::choicesSurviveACrash()
{
    // Three profiles, with a stored file that chooses the first one (Profile=0) and the program
    // directory.
    RecordingDesktop desktop;
    ProgramDir dir;
    for (const char* name : {"A", "B", "C"})
        dir.writeProfile(QString::fromLatin1(name), {QStringLiteral("[Main]"), QStringLiteral("Type=avi")});
    dir.write(QStringLiteral("Preferences.ini"), mainSection(dir.path(), 0));
    // write returns the new file's path; chopped(1) drops the x, leaving the out folder, which now
    // exists, with its trailing slash.
    const QString folder = dir.write(QStringLiteral("out/x"), "").chopped(1);
    {
        // Held in a unique_ptr, so the window is destroyed at the end of the block without
        // close().
        auto form = std::make_unique<TMainForm>(dir.programFile());
        const WindowLookup ui(*form);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // Restoring the stored choices writes nothing new.
        QCOMPARE(ui.named<QComboBox>("cmbProfile")->currentText(), QStringLiteral("A"));
        ui.named<QComboBox>("cmbProfile")->setCurrentIndex(2);
        ui.named<QLineEdit>("edtOutputdir")->setText(folder);
        // Within five seconds, and with the window still open, the file holds exactly profile 2
        // and the new folder.
        QTRY_COMPARE_WITH_TIMEOUT(dir.read(QStringLiteral("Preferences.ini")), mainSection(folder, 2), 5000);
        // Gone without its close: no later save.
    }
    TMainForm form(dir.programFile());
    const WindowLookup ui(form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // A second window restores what the first one wrote before it went.
    QCOMPARE(ui.named<QComboBox>("cmbProfile")->currentText(), QStringLiteral("C"));
    QCOMPARE(ui.named<QLineEdit>("edtOutputdir")->text(), folder);
    QVERIFY(desktop.messages.isEmpty());
}

// "Copy streams that already fit" is off and "Exact clip cuts" on at first,
// the latter to be chosen only with the former; both read back from the file
// and stored when changed; each caption whole, over nothing else.
void TestPreferences::copyingWhatFits()
{
    // Both boxes are found by object name; the settings dialog is shown first, so its General page
    // is laid out before any geometry is checked.
    RecordingDesktop desktop;
    ProgramDir dir;
    {
        TMainForm form(dir.programFile());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        TSettingForm* dialog = form.settingForm();
        auto* copy = dialog->findChild<QCheckBox*>(QStringLiteral("chkCopyWhenFits"));
        auto* exact = dialog->findChild<QCheckBox*>(QStringLiteral("chkExactCuts"));
        QVERIFY(copy && exact);
        QCOMPARE(copy->text(), QStringLiteral("Copy streams that already fit"));
        QCOMPARE(exact->text(), QStringLiteral("Exact clip cuts"));
        QVERIFY(!copy->isChecked());
        QVERIFY(exact->isChecked());
        // Exact cuts start checked but greyed out while copying is off.
        QVERIFY(!exact->isEnabled());
        form.tbtnSettingClick();
        QTRY_VERIFY(dialog->isVisible());
        const QWidget* page = dialog->tabGeneral;
        // Only widgets placed directly on the page are compared with each box.
        const QList<QWidget*> neighbours = page->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        for (QCheckBox* box : {copy, exact, dialog->chkSkipConverted}) {
            // Each box lies inside the page, is at least as wide as its size hint so its caption
            // is not cut, and overlaps no other visible widget.
            QVERIFY2(page->rect().contains(box->geometry()), qPrintable(box->text()));
            QVERIFY2(box->geometry().width() >= box->sizeHint().width(), qPrintable(box->text()));
            for (const QWidget* other : neighbours) {
                if (other != box && other->isVisibleTo(page))
                    QVERIFY2(!other->geometry().intersects(box->geometry()),
                             qPrintable(box->text() + QStringLiteral(" / ") + other->objectName()));
            }
        }
        // Checking copy enables exact cuts, and the preference values change at once, before any
        // close.
        copy->setChecked(true);
        QVERIFY(exact->isEnabled());
        exact->setChecked(false);
        QVERIFY(form.preferences().values().copyWhenFits);
        QVERIFY(!form.preferences().values().exactClipCuts);
        form.close();
    }
    // The close writes both keys, and a fresh window reads them back.
    const QByteArray saved = dir.read(QStringLiteral("Preferences.ini"));
    QVERIFY2(saved.contains("Copy When Fits=1\r\n") && saved.contains("Exact Clip Cuts=0\r\n"), saved.constData());
    TMainForm again(dir.programFile());
    again.show();
    QVERIFY(QTest::qWaitForWindowExposed(&again));
    QVERIFY(again.settingForm()->findChild<QCheckBox*>(QStringLiteral("chkCopyWhenFits"))->isChecked());
    QVERIFY(!again.settingForm()->findChild<QCheckBox*>(QStringLiteral("chkExactCuts"))->isChecked());
}

QTEST_MAIN(TestPreferences)
#include "tst_preferences.moc"
