// The custom video size dialog: opened by choosing "Custom Size" in the main
// window's Video grid, validating the typed size, and the fall-back to
// "Original Size" whenever it is left without one.
#include "ProgramDir.h"
#include "RecordingDesktop.h"

#include "WindowLookup.h"
#include "gui/dialogs/TSettingForm.h"
#include "gui/dialogs/TSizeForm.h"
#include "gui/widgets/ValueListEditor.h"
#include "gui/window/TMainForm.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

namespace {

// Key of the row in both grids; it has to match the "1=Video Size" entry and the "[Video Size]"
// section written by writeSizeProfile, or FindRow and Values find nothing.
const QString kVideoSize = QStringLiteral("Video Size");

// Writes a profile named Sizes with two parameters, the second offering Original Size, Custom Size
// and 640x480; with Index=0 the row starts on the first caption, which open() checks before
// anything else.
void writeSizeProfile(const ProgramDir& dir)
{
    dir.writeProfile(QStringLiteral("Sizes"),
                     {QStringLiteral("[Main]"), QStringLiteral("Type=mp4"), QStringLiteral("Para=2"),
                      QStringLiteral("0=Video Codec"), QStringLiteral("1=Video Size"), QString(),
                      QStringLiteral("[Video Codec]"), QStringLiteral("Sort=1"), QStringLiteral("cmd=-c:v"),
                      QStringLiteral("Caption=H.264,"), QStringLiteral("Value=libx264,"), QStringLiteral("Index=0"),
                      QString(), QStringLiteral("[Video Size]"), QStringLiteral("Sort=1"), QStringLiteral("cmd=-s"),
                      QStringLiteral("Caption=Original Size,Custom Size,640x480,"), QStringLiteral("Value=,,640x480,"),
                      QStringLiteral("Index=0")});
}

// Opens the drop-down of the grid's row and moves its choice one down, as
// the user does with the arrow key.
void chooseNextCaption(ValueListEditor* grid, const QString& rowName)
{
    // A missing row fails the test here, but QVERIFY only returns from this helper, so the caller
    // goes on and its own checks then fail as well.
    const int row = grid->FindRow(rowName);
    QVERIFY(row >= 0);
    // Column 1 is the value cell whose drop-down carries the captions.
    grid->setCurrentCell(row, 1);
    // The editor is opened only when the cell shows none yet, so a drop-down that is already open
    // is reused.
    if (!grid->indexWidget(grid->currentIndex()))
        grid->edit(grid->currentIndex());
    // qobject_cast gives null if the cell's editor is not a combo box, which the next check turns
    // into a failure.
    auto* combo = qobject_cast<QComboBox*>(grid->indexWidget(grid->currentIndex()));
    QVERIFY(combo);
    // From Original Size one step down lands on Custom Size, the second caption.
    QTest::keyClick(combo, Qt::Key_Down);
}

// The main window on the size profile, the Video Size row showing "Custom Size".
struct SizeFixture {
    // Declared first, so it is built before the form and destroyed after it; the tests read the
    // message boxes it collects through messages.
    RecordingDesktop desktop;
    ProgramDir dir;
    // Built only in open(), after the profile is on disk, because the constructor reads the
    // program file.
    std::unique_ptr<TMainForm> form;
    // Rebuilt in open() once the form exists; all lookups by object name go through it.
    WindowLookup ui;

    void open()
    {
        writeSizeProfile(dir);
        form = std::make_unique<TMainForm>(dir.programFile());
        ui = WindowLookup(*form);
        form->show();
        // Waiting for the window to be exposed lets the later key and mouse events reach its
        // widgets.
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // Precondition for chooseCustomSize: a single step down from here gives Custom Size.
        QCOMPARE(ui.named<ValueListEditor>("vleVideo")->Values(kVideoSize), QStringLiteral("Original Size"));
    }

    void chooseCustomSize()
    {
        chooseNextCaption(ui.named<ValueListEditor>("vleVideo"), kVideoSize);
        QCOMPARE(ui.named<ValueListEditor>("vleVideo")->Values(kVideoSize), QStringLiteral("Custom Size"));
        // Picking Custom Size in the main window opens the size dialog and disables the main
        // window until the dialog is left, which each test below starts from.
        QVERIFY(form->sizeForm()->isVisible());
        QVERIFY(!form->isEnabled());
    }
};

} // namespace

class TestSizeForm : public QObject
{
    Q_OBJECT

private slots:
    void okValidatesWidthThenHeight_data();
    void okValidatesWidthThenHeight();
    void leavingWithoutSizeFallsBack_data();
    void leavingWithoutSizeFallsBack();
    void reopeningKeepsTypedText();
    void opensOnlyForVideoSizeOfMainWindow();
};

void TestSizeForm::okValidatesWidthThenHeight_data()
{
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("caption"); // of the message; empty when the size is taken
    QTest::addColumn<QString>("value");

    // The grid value is the width, an x, then the height, exactly as typed: nothing is trimmed or
    // converted, so accepted forms such as a leading blank, a sign, $1F or 0x10 come back
    // unchanged.
    QTest::addRow("plain") << "640"
                           << "480"
                           << ""
                           << "640x480";
    QTest::addRow("leading blank kept") << " 640"
                                        << "480"
                                        << ""
                                        << " 640x480";
    QTest::addRow("negative and zero") << "-5"
                                       << "0"
                                       << ""
                                       << "-5x0";
    QTest::addRow("hexadecimal as typed") << "$1F"
                                          << "0x10"
                                          << ""
                                          << "$1Fx0x10";
    QTest::addRow("x prefix") << "x20"
                              << "+16"
                              << ""
                              << "x20x+16";
    // Width is checked before height, so with both empty only the width message is shown.
    QTest::addRow("both empty: width first") << ""
                                             << ""
                                             << "Incorrect Width"
                                             << "Custom Size";
    QTest::addRow("letters in height") << "640"
                                       << "abc"
                                       << "Incorrect Height"
                                       << "Custom Size";
    // A trailing blank, a decimal point and 2147483648, one past the largest signed 32-bit value,
    // are refused, while the leading blank above is accepted.
    QTest::addRow("trailing blank") << "640 "
                                    << "480"
                                    << "Incorrect Width"
                                    << "Custom Size";
    QTest::addRow("decimal") << "640.5"
                             << "480"
                             << "Incorrect Width"
                             << "Custom Size";
    QTest::addRow("beyond 32 bits") << "640"
                                    << "2147483648"
                                    << "Incorrect Height"
                                    << "Custom Size";
}

void TestSizeForm::okValidatesWidthThenHeight()
{
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(QString, caption);
    QFETCH(QString, value);
    // Each data row builds its own fixture, so windows and recorded messages never carry over
    // between rows.
    SizeFixture fixture;
    fixture.open();
    fixture.chooseCustomSize();
    TSizeForm* dialog = fixture.form->sizeForm();

    dialog->edtWidth->setText(width);
    dialog->edtHeight->setText(height);
    QTest::mouseClick(dialog->btnOK, Qt::LeftButton);

    // On refusal the grid keeps Custom Size; on success it holds the joined size.
    QCOMPARE(fixture.ui.named<ValueListEditor>("vleVideo")->Values(kVideoSize), value);
    if (caption.isEmpty()) {
        QVERIFY(fixture.desktop.messages.isEmpty());
        QVERIFY(!dialog->isVisible());
        QVERIFY(fixture.form->isEnabled());
        return;
    }
    // A refused size raises exactly one information box owned by the dialog with only an OK
    // button; the dialog stays open, the main window stays disabled, focus goes to the faulty
    // field and both texts stay as typed.
    QCOMPARE(fixture.desktop.messages.size(), 1);
    const RecordingDesktop::Message& message = fixture.desktop.messages.constFirst();
    const bool widthWrong = caption == QStringLiteral("Incorrect Width");
    QCOMPARE(message.owner, dialog);
    QCOMPARE(message.icon, Desktop::Icon::Information);
    QCOMPARE(message.caption, caption);
    QCOMPARE(message.text, widthWrong ? QStringLiteral("Please specify a proper width for output videos.")
                                      : QStringLiteral("Please specify a proper height for output videos."));
    QCOMPARE(message.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(dialog->focusWidget(), widthWrong ? dialog->edtWidth : dialog->edtHeight);
    QVERIFY(dialog->isVisible());
    QVERIFY(!fixture.form->isEnabled());
    QCOMPARE(dialog->edtWidth->text(), width);
    QCOMPARE(dialog->edtHeight->text(), height);
}

void TestSizeForm::leavingWithoutSizeFallsBack_data()
{
    QTest::addColumn<bool>("closeBox");
    QTest::addRow("Cancel") << false;
    QTest::addRow("close box") << true;
}

void TestSizeForm::leavingWithoutSizeFallsBack()
{
    QFETCH(bool, closeBox);
    SizeFixture fixture;
    fixture.open();
    fixture.chooseCustomSize();
    TSizeForm* dialog = fixture.form->sizeForm();
    dialog->edtWidth->setText(QStringLiteral("640"));
    dialog->edtHeight->setText(QStringLiteral("480"));

    // close() returning true means the close was accepted and not vetoed.
    if (closeBox)
        QVERIFY(dialog->close());
    else
        QTest::mouseClick(dialog->btnCancel, Qt::LeftButton);

    QVERIFY(!dialog->isVisible());
    QVERIFY(fixture.form->isEnabled());
    // Leaving by Cancel or the close box drops the valid 640 and 480 just typed and sets the row
    // back to Original Size without a message.
    QCOMPARE(fixture.ui.named<ValueListEditor>("vleVideo")->Values(kVideoSize), QStringLiteral("Original Size"));
    QVERIFY(fixture.desktop.messages.isEmpty());
}

void TestSizeForm::reopeningKeepsTypedText()
{
    SizeFixture fixture;
    fixture.open();
    fixture.chooseCustomSize();
    TSizeForm* dialog = fixture.form->sizeForm();
    dialog->edtWidth->setText(QStringLiteral("800"));
    dialog->edtHeight->setText(QStringLiteral("600"));
    QTest::mouseClick(dialog->btnOK, Qt::LeftButton);
    // OK with a valid size replaces the caption with the joined size.
    QCOMPARE(fixture.ui.named<ValueListEditor>("vleVideo")->Values(kVideoSize), QStringLiteral("800x600"));

    // 800x600 is no caption, so the drop-down starts without a choice and
    // moving down picks the first caption; once more for "Custom Size".
    chooseNextCaption(fixture.ui.named<ValueListEditor>("vleVideo"), kVideoSize);
    QCOMPARE(fixture.ui.named<ValueListEditor>("vleVideo")->Values(kVideoSize), QStringLiteral("Original Size"));
    // Moving to Original Size does not open the dialog.
    QVERIFY(!dialog->isVisible());
    fixture.chooseCustomSize();
    // Reopening shows the text typed before; the dialog is not cleared between uses.
    QCOMPARE(dialog->edtWidth->text(), QStringLiteral("800"));
    QCOMPARE(dialog->edtHeight->text(), QStringLiteral("600"));
    QTest::mouseClick(dialog->btnCancel, Qt::LeftButton);
    // Cancel falls back to Original Size, not to the 800x600 stored earlier.
    QCOMPARE(fixture.ui.named<ValueListEditor>("vleVideo")->Values(kVideoSize), QStringLiteral("Original Size"));
}

void TestSizeForm::opensOnlyForVideoSizeOfMainWindow()
{
    SizeFixture fixture;
    fixture.open();
    TMainForm& form = *fixture.form;
    const WindowLookup& ui = fixture.ui;

    // The value set while another row is current asks nothing.
    ui.named<ValueListEditor>("vleVideo")
        ->setCurrentCell(ui.named<ValueListEditor>("vleVideo")->FindRow(QStringLiteral("Video Codec")), 1);
    // Setting the value while Video Codec is the current row leaves the dialog closed, unlike a
    // choice made on the Video Size row itself.
    ui.named<ValueListEditor>("vleVideo")->SetValues(kVideoSize, QStringLiteral("Custom Size"));
    QVERIFY(!form.sizeForm()->isVisible());
    // Resets the row so the main grid can be checked unchanged at the end.
    ui.named<ValueListEditor>("vleVideo")->SetValues(kVideoSize, QStringLiteral("Original Size"));

    // In the settings dialog "Custom Size" is a caption like any other.
    ui.named<QPushButton>("bbtnSetting")->click();
    // The settings button has made the settings dialog visible; its own Video Size row is driven
    // below.
    TSettingForm* settings = form.settingForm();
    QVERIFY(settings->isVisible());
    chooseNextCaption(settings->vleVideo, kVideoSize);
    QCOMPARE(settings->vleVideo->Values(kVideoSize), QStringLiteral("Custom Size"));
    QVERIFY(!form.sizeForm()->isVisible());
    // The settings grid's choice does not reach the main grid, and no message is raised.
    QCOMPARE(ui.named<ValueListEditor>("vleVideo")->Values(kVideoSize), QStringLiteral("Original Size"));
    QVERIFY(fixture.desktop.messages.isEmpty());
}

// QTEST_MAIN creates the application object and runs every private slot, calling each _data
// function before its test.
QTEST_MAIN(TestSizeForm)
#include "tst_sizeform.moc"
