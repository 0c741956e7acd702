// A video library through the real main window: the General tab's three
// check boxes for adding media, the other containers with the preference off
// and on (real .mkv and .webm files, probed and converted by the real adapter
// and ffmpeg), a folder tree with a link loop added in order and converted
// into the same tree, and the Output group's "Subfolder" row.
#include "TestMedia.h"
#include "WindowFixture.h"

#include "core/storage/Preferences.h"
#include "core/tasks/MediaNames.h"
#include "core/tasks/TaskQueue.h"
#include "gui/dialogs/TSettingForm.h"
#include "gui/widgets/ValueListEditor.h"
#include "gui/window/TMainForm.h"
#include "gui/window/TaskAdding.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeView>
#include <QtTest>

namespace {

constexpr int ConversionTimeoutMs = 60000;

const QStringList ClipProfile{QStringLiteral("[Main]"),        QStringLiteral("Type=avi"),
                              QStringLiteral("Para=1"),        QStringLiteral("0=Video Codec"),
                              QStringLiteral("[Video Codec]"), QStringLiteral("Sort=1"),
                              QStringLiteral("cmd=-c:v"),      QStringLiteral("Caption=MPEG-4,"),
                              QStringLiteral("Value=mpeg4,"),  QStringLiteral("Index=0")};

bool MakeWith(const QString& path, const QStringList& encoding)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                             QStringLiteral("lavfi"), QStringLiteral("-i"),
                             QStringLiteral("testsrc=size=160x120:rate=10"), QStringLiteral("-t"),
                             QStringLiteral("1")} +
                     encoding + QStringList{path});
    return ffmpeg.waitForFinished(ConversionTimeoutMs) && ffmpeg.exitCode() == 0;
}

QStringList TreeOf(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next().mid(folder.size());
    files.sort();
    return files;
}

// The window over a program directory with the real adapter and a small
// MPEG-4 AVI profile chosen.
void OpenForRealBatch(WindowFixture& w)
{
    QVERIFY(w.dir.installAdapter());
    w.dir.writeProfile(QStringLiteral("Clip"), ClipProfile);
    w.open();
    QVERIFY(w.chooseProfile(QStringLiteral("Clip")));
    QVERIFY(QDir().mkpath(w.outputFolder()));
    w.ui.named<QLineEdit>("edtOutputdir")->setText(w.outputFolder());
}

// Selects only this row and makes it current, as a click does; the output
// grid follows the selection.
void ChooseRow(QTreeView* list, int row)
{
    list->selectionModel()->setCurrentIndex(list->model()->index(row, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

} // namespace

class TestLibraryWindow : public QObject
{
    Q_OBJECT

private slots:
    void checkBoxesOnTheGeneralTab();
    void otherContainersOffAsBefore();
    void otherContainersOnAddedAndConverted();
    void treeAddedInOrderAndConvertedIntoTheSameTree();
    void commandLineFolderFollowsStoredPreferences();
};

void TestLibraryWindow::checkBoxesOnTheGeneralTab()
{
    WindowFixture w;
    w.open();
    TSettingForm* dialog = w.form->settingForm();
    QCheckBox* other = dialog->findChild<QCheckBox*>(QStringLiteral("chkOtherTypes"));
    QCheckBox* sub = dialog->findChild<QCheckBox*>(QStringLiteral("chkSubfolders"));
    QCheckBox* keep = dialog->findChild<QCheckBox*>(QStringLiteral("chkKeepTree"));
    QVERIFY(other && sub && keep);
    // Over two lines: whole, it is wider than the page.
    QCOMPARE(other->text().replace(u'\n', u' '),
             QStringLiteral("Also accept MKV, WebM, M4V, TS, M2TS, MTS, FLV, 3GP, OGV, MXF"));
    QCOMPARE(sub->text(), QStringLiteral("Include subfolders"));
    QCOMPARE(keep->text(), QStringLiteral("Keep the folder structure"));
    // All off at first, and the structure only to be kept with subfolders.
    QVERIFY(!other->isChecked() && !sub->isChecked() && !keep->isChecked());
    QVERIFY(!keep->isEnabled());
    sub->setChecked(true);
    QVERIFY(keep->isEnabled());

    // Below everything that was there, each caption whole, inside the page.
    w.form->tbtnSettingClick();
    QTRY_VERIFY(dialog->isVisible());
    const QWidget* page = dialog->tabGeneral;
    QRect previous;
    for (QCheckBox* box : {other, sub, keep}) {
        QVERIFY(!box->geometry().intersects(previous));
        previous = box->geometry();
        QVERIFY2(page->rect().contains(box->geometry()), qPrintable(box->text()));
        QVERIFY2(box->geometry().width() >= box->sizeHint().width(), qPrintable(box->text()));
        QVERIFY2(box->geometry().height() >= box->sizeHint().height(), qPrintable(box->text()));
        QVERIFY(box->geometry().top() > dialog->gpbOverWrite->geometry().bottom());
    }
    // Nor over what the page holds above them.
    QVERIFY(!other->geometry().intersects(dialog->findChild<QWidget*>(QStringLiteral("chkSkipConverted"))->geometry()));
    QVERIFY(!other->geometry().intersects(dialog->findChild<QWidget*>(QStringLiteral("cmbSimultaneous"))->geometry()));

    // OK stores them; off and never stored, they stay out of the file.
    other->setChecked(true);
    keep->setChecked(true);
    QTest::mouseClick(dialog->btnOK, Qt::LeftButton);
    QByteArray stored = w.dir.read(QStringLiteral("Preferences.ini"));
    QVERIFY2(stored.contains("Other Video Types=1\r\n") && stored.contains("Include Subfolders=1\r\n") &&
                 stored.contains("Keep Folder Structure=1\r\n"),
             stored.constData());
    w.form->tbtnSettingClick();
    other->setChecked(false);
    QTest::mouseClick(dialog->btnOK, Qt::LeftButton);
    QVERIFY(w.dir.read(QStringLiteral("Preferences.ini")).contains("Other Video Types=0\r\n"));

    WindowFixture fresh;
    fresh.open();
    fresh.form->tbtnSettingClick();
    QTest::mouseClick(fresh.form->settingForm()->btnOK, Qt::LeftButton);
    stored = fresh.dir.read(QStringLiteral("Preferences.ini"));
    QVERIFY2(!stored.contains("Other") && !stored.contains("Subfolders") && !stored.contains("Structure"),
             stored.constData());
}

void TestLibraryWindow::otherContainersOffAsBefore()
{
    WindowFixture w;
    QVERIFY(w.installBatchEncoder());
    w.open();
    const QString media = w.dir.path() + QStringLiteral("media/");
    for (const char* name : {"a.avi", "b.mkv", "c.webm"})
        w.dir.write(QStringLiteral("media/") + QLatin1String(name), "x");

    // Drops and Add Dir pass the other containers over...
    DropPaths(w.form->addQueue(), {media + QStringLiteral("b.mkv")});
    w.desktop.nextFolders << media;
    QVERIFY(w.trigger(w.ui.named<QAction>("actAddDir")));
    QTRY_COMPARE(w.captions(), QStringList{media + QStringLiteral("a.avi")});
    // ...and the open dialog's filter is the one it always was, to the byte.
    QVERIFY(w.trigger(w.ui.named<QAction>("actAddFile")));
    QCOMPARE(
        w.form->openDialogFilter(),
        QStringLiteral("All Support Files(*.avi;*.mpg;*.mpeg;*.mp4;*.wmv;*.mov;*.vob;*.asf;)|*.avi;*.mpg;*.mpeg;"
                       "*.mp4;*.wmv;*.mov;*.vob;*.asf;|AVI Files (*.avi)|*.avi|MPG Files (*.mpg)|*.mpg|MPEG Files "
                       "(*.mpeg)|*.mpeg|MP4 Files (*.mp4)|*.mp4|WMV Files (*.wmv)|*.wmv|MOV Files (*.mov)|*.mov|VOB "
                       "Files (*.vob)|*.vob|ASF Files (*.asf)|*.asf|All Files (*.*)|*.*"));
    QCOMPARE(w.desktop.openFilters, QStringList{ToQtNameFilter(w.form->openDialogFilter())});
}

void TestLibraryWindow::otherContainersOnAddedAndConverted()
{
    WindowFixture w;
    OpenForRealBatch(w);
    const QString media = w.dir.path() + QStringLiteral("media/");
    QVERIFY(QDir().mkpath(media));
    QVERIFY(MakeWith(media + QStringLiteral("one.mkv"), {QStringLiteral("-c:v"), QStringLiteral("mpeg4")}));
    QVERIFY(MakeWith(media + QStringLiteral("two.webm"), {QStringLiteral("-c:v"), QStringLiteral("libvpx"),
                                                          QStringLiteral("-deadline"), QStringLiteral("realtime")}));
    w.form->settingForm()->chkOtherTypes->setChecked(true);

    QVERIFY(w.trigger(w.ui.named<QAction>("actAddFile")));
    QVERIFY(w.desktop.openFilters.last().endsWith(
        QStringLiteral(";;Other Video Files (*.mkv *.webm *.m4v *.ts *.m2ts *.mts *.flv *.3gp *.ogv *.mxf);;"
                       "All Files (*.*)")));
    DropPaths(w.form->addQueue(), {media + QStringLiteral("one.mkv"), media + QStringLiteral("two.webm")});
    QTRY_COMPARE(w.rows(), 2);
    // Probed as any other video: its length and frame size are listed.
    QCOMPARE(w.text(0, 1), QStringLiteral("00:00:01.00"));
    QCOMPARE(w.text(1, 2).trimmed(), QStringLiteral("160x120"));

    QVERIFY(w.trigger(w.ui.named<QAction>("actStart")));
    QTRY_VERIFY_WITH_TIMEOUT(w.isIdle(), ConversionTimeoutMs);
    QCOMPARE(w.status(0), QStringLiteral("Complete"));
    QCOMPARE(w.status(1), QStringLiteral("Complete"));
    QVERIFY(TestMedia::ProbeDuration(w.outputFolder() + QStringLiteral("one.avi")) > 0.5);
    QVERIFY(TestMedia::ProbeDuration(w.outputFolder() + QStringLiteral("two.avi")) > 0.5);
}

void TestLibraryWindow::treeAddedInOrderAndConvertedIntoTheSameTree()
{
    WindowFixture w;
    OpenForRealBatch(w);
    const QString root = w.dir.path() + QStringLiteral("library/");
    for (const char* name : {"top.avi", "l1/top.avi", "l1/l2/deep.avi"}) {
        QVERIFY(QDir().mkpath(QFileInfo(root + QLatin1String(name)).absolutePath()));
        QVERIFY(TestMedia::MakeClip(root + QLatin1String(name), 0.5));
    }
    QVERIFY(QFile::link(root, root + QStringLiteral("l1/l2/loop")));
    w.form->settingForm()->chkSubfolders->setChecked(true);
    w.form->settingForm()->chkKeepTree->setChecked(true);

    w.desktop.nextFolders << root;
    QVERIFY(w.trigger(w.ui.named<QAction>("actAddDir")));
    QTRY_COMPARE(w.rows(), 3);
    QCOMPARE(w.captions(), (QStringList{root + QStringLiteral("top.avi"), root + QStringLiteral("l1/top.avi"),
                                        root + QStringLiteral("l1/l2/deep.avi")}));
    // A dropped folder is read the same way, and adds nothing twice.
    DropPaths(w.form->addQueue(), {root});
    QTest::qWait(200);
    QCOMPARE(w.rows(), 3);

    // The Output group names the subfolder, read-only, only where there is one.
    ValueListEditor* grid = w.ui.named<ValueListEditor>("vleOutput");
    const int rowsWithout = grid->RowCount();
    // The subfolder is the task's own data in the model.
    QCOMPARE(w.form->tasks().index(2, 0).data(TaskQueue::FieldRoleOf(TaskSubfolderField)).toString(),
             QStringLiteral("l1/l2"));
    QCOMPARE(w.form->tasks().index(0, 0).data(TaskQueue::FieldRoleOf(TaskSubfolderField)).toString(), QString());
    ChooseRow(w.ui.named<QTreeView>("ltvTask"), 2);
    const int subfolderRow = grid->FindRow(QStringLiteral("Subfolder"));
    QVERIFY(subfolderRow >= 0);
    QCOMPARE(grid->Value(subfolderRow), QStringLiteral("l1/l2"));
    QVERIFY(grid->IsReadOnly(subfolderRow));
    QCOMPARE(grid->Values(QStringLiteral("New Filename")), QStringLiteral("deep.avi"));
    ChooseRow(w.ui.named<QTreeView>("ltvTask"), 0);
    QCOMPARE(grid->FindRow(QStringLiteral("Subfolder")), -1);
    QCOMPARE(grid->RowCount(), rowsWithout);

    QVERIFY(w.trigger(w.ui.named<QAction>("actStart")));
    QTRY_VERIFY_WITH_TIMEOUT(w.isIdle(), ConversionTimeoutMs);
    QCOMPARE(TreeOf(w.outputFolder()),
             (QStringList{QStringLiteral("l1/l2/deep.avi"), QStringLiteral("l1/top.avi"), QStringLiteral("top.avi")}));
    QVERIFY(TestMedia::ProbeDuration(w.outputFolder() + QStringLiteral("l1/l2/deep.avi")) > 0.3);
}

void TestLibraryWindow::commandLineFolderFollowsStoredPreferences()
{
    // The command line is read while the window is made: the stored choices
    // must already be in the preferences by then.
    RecordingDesktop desktop;
    ProgramDir dir;
    QVERIFY(dir.installAdapter());
    dir.write(QStringLiteral("Preferences.ini"),
              "[Main]\r\nOther Video Types=1\r\nInclude Subfolders=1\r\nKeep Folder Structure=1\r\n");
    const QString root = dir.path() + QStringLiteral("tree/");
    QVERIFY(QDir().mkpath(root + QStringLiteral("sub")));
    QVERIFY(MakeWith(root + QStringLiteral("a.mkv"), {QStringLiteral("-c:v"), QStringLiteral("mpeg4")}));
    QVERIFY(TestMedia::MakeClip(root + QStringLiteral("sub/b.avi"), 0.5));

    TMainForm form(dir.programFile(), {root});
    QTRY_COMPARE_WITH_TIMEOUT(form.tasks().count(), 2, 20000);
    QCOMPARE(form.tasks().at(0).FileName, root + QStringLiteral("a.mkv"));
    QCOMPARE(form.tasks().at(1).FileName, root + QStringLiteral("sub/b.avi"));
    QCOMPARE(form.tasks().index(1, 0).data(TaskQueue::FieldRoleOf(TaskSubfolderField)).toString(),
             QStringLiteral("sub"));
    QVERIFY(form.preferences().includeSubfolders() && form.preferences().keepFolderStructure() &&
            form.preferences().acceptOtherTypes());
}

QTEST_MAIN(TestLibraryWindow)
#include "tst_librarywindow.moc"
