// The parameter grids: filling them from profiles, their painting, and the
// collapse and expand of their groups.
#include "ProgramDir.h"
#include "RecordingDesktop.h"

#include "WindowLookup.h"
#include "core/profiles/EditedProfile.h"
#include "gui/dialogs/ProfileEditing.h"
#include "gui/dialogs/TSettingForm.h"
#include "gui/widgets/GroupHeader.h"
#include "gui/widgets/ParameterGrids.h"
#include "gui/widgets/ValueListEditor.h"
#include "gui/window/TMainForm.h"

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QtTest>

namespace {

// Lists the grid's keys in row order, from row 0 to RowCount() - 1. A grid with no rows gives an
// empty list, which the placement cases compare against QStringList{}.
QStringList rowKeys(const ValueListEditor* grid)
{
    QStringList keys;
    for (int row = 0; row < grid->RowCount(); ++row)
        keys << grid->Key(row);
    return keys;
}

// A profile whose parameters are given as "name|Sort|kind|Caption|Value|Index"
// where kind is list, fixed or free.
QStringList profileLines(const QString& type, const QStringList& parameters)
{
    // The [Main] section names the Type only when one is given, counts the parameters under Para
    // and lists each name under keys 0, 1, ... in the given order; then every parameter gets its
    // own section. For example "Codec|1|list|A,B,C,|a,b,c,|2" yields [Codec], Sort=1, cmd=-x,
    // Caption=A,B,C,, Value=a,b,c, and Index=2.
    QStringList lines{QStringLiteral("[Main]")};
    if (!type.isEmpty())
        lines << QStringLiteral("Type=") + type;
    lines << QStringLiteral("Para=%1").arg(parameters.size());
    for (int k = 0; k < parameters.size(); ++k)
        lines << QStringLiteral("%1=%2").arg(k).arg(parameters[k].section(u'|', 0, 0));
    for (const QString& parameter : parameters) {
        const QStringList f = parameter.split(u'|');
        lines << QStringLiteral("[") + f[0] + QStringLiteral("]");
        // An empty Sort field writes no Sort line at all, which the "None||free" placement case
        // relies on.
        if (!f[1].isEmpty())
            lines << QStringLiteral("Sort=") + f[1];
        // A list parameter writes neither List nor ReadOnly; fixed writes List=0 with ReadOnly=1,
        // and free writes List=0 alone.
        if (f[2] == QLatin1String("fixed"))
            lines << QStringLiteral("List=0") << QStringLiteral("ReadOnly=1");
        else if (f[2] == QLatin1String("free"))
            lines << QStringLiteral("List=0");
        lines << QStringLiteral("cmd=-x") << QStringLiteral("Caption=") + f[3] << QStringLiteral("Value=") + f[4];
        // A spec ending in a bar splits into six fields with an empty last one, so it still writes
        // an Index line with no value; only a five-field spec omits Index.
        if (f.size() > 5)
            lines << QStringLiteral("Index=") + f[5];
    }
    return lines;
}

} // namespace

class TestGrids : public QObject
{
    Q_OBJECT

private slots:
    void initialRowsBeforeAnyProfile();
    void loadFillsTheThreeKinds();
    void placementAndHeights_data();
    void placementAndHeights();
    void collapseAndExpand();
    void indexOutsideTheListStopsTheLoad();
    void settingsDialogLeavesProfileExtAlone();
    void paintingMarksOnlyTheNameCell();
    void qualityRowSetsTheBitRateAside();
    void typedTargetIsNotSaved();
};

// With no profile written, each grid shows its built-in rows, and heights grow by 18 per row: six
// rows give 108, two give 36.
void TestGrids::initialRowsBeforeAnyProfile()
{
    RecordingDesktop desktop;
    ProgramDir dir;
    TMainForm form(dir.programFile());
    const WindowLookup ui(form);
    QCOMPARE(rowKeys(ui.named<ValueListEditor>("vleVideo")),
             (QStringList{"Video Codec", "Video Size", "Bit Rate", "Frame Rate", "Aspect", "Disable Video"}));
    QCOMPARE(rowKeys(ui.named<ValueListEditor>("vleAudio")),
             (QStringList{"Audio Codec", "Audio Bitrate", "Sample Rate", "Channels", "Volumn", "Disable Audio"}));
    QCOMPARE(rowKeys(ui.named<ValueListEditor>("vleAdvanced")), (QStringList{"Bit Exact Algorithms", "Deinterlace"}));
    QCOMPARE(ui.named<ValueListEditor>("vleVideo")->height(), 108);
    QCOMPARE(ui.named<ValueListEditor>("vleAudio")->height(), 108);
    QCOMPARE(ui.named<ValueListEditor>("vleAdvanced")->height(), 36);
    QCOMPARE(rowKeys(ui.named<ValueListEditor>("vleOutput")), (QStringList{"New Filename", "Start Time", "End Time"}));
    // Key lookup ignores case, as the "codec" lookup in loadFillsTheThreeKinds shows, so this
    // finds the Video Size row, whose value is still empty; an unknown key also yields an empty
    // string.
    QCOMPARE(ui.named<ValueListEditor>("vleVideo")->Values(QStringLiteral("video size")), QString());
    QCOMPARE(ui.named<ValueListEditor>("vleVideo")->Values(QStringLiteral("No Such Row")), QString());
}

void TestGrids::loadFillsTheThreeKinds()
{
    RecordingDesktop desktop;
    ProgramDir dir;
    // No Type is given, so the form falls back to the .mp4 extension checked below. Sort 1 puts
    // Codec and Short in the video grid, 2 puts Fixed in audio and 3 puts Free in advanced.
    dir.writeProfile(QStringLiteral("Kinds"), profileLines(QString(), {QStringLiteral("Codec|1|list|A,B,C,|a,b,c,|2"),
                                                                       QStringLiteral("Short|1|list|A,B,C|a,b,|"),
                                                                       QStringLiteral("Fixed|2|fixed|Locked|v|"),
                                                                       QStringLiteral("Free|3|free|typed here|v|")}));
    TMainForm form(dir.programFile());
    const WindowLookup ui(form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.profileExt(), QStringLiteral(".mp4"));

    ValueListEditor* video = ui.named<ValueListEditor>("vleVideo");
    QCOMPARE(rowKeys(video), (QStringList{"Codec", "Short"}));
    // The shown value is the caption at Index 2, "C", and the trailing comma of "A,B,C," adds no
    // empty choice to the pick list.
    QCOMPARE(video->Values(QStringLiteral("codec")), QStringLiteral("C"));
    QCOMPARE(video->PickList(0), (QStringList{"A", "B", "C"}));
    QCOMPARE(video->GetEditStyle(0), ValueListEditor::EditStyle::PickList);
    // A list row is read-only for typing yet is not a fixed row; the fixed kind clears the value
    // cell's editable flag, as the audio checks below show, while the free row keeps it.
    QVERIFY(video->IsReadOnly(0));
    QVERIFY(!video->IsFixedRow(0));
    // Short has three captions but only two values, so its list holds two choices, and its empty
    // Index shows the first, "A".
    QCOMPARE(video->PickList(1), (QStringList{"A", "B"}));
    QCOMPARE(video->Value(1), QStringLiteral("A"));

    QCOMPARE(ui.named<ValueListEditor>("vleAudio")->Values(QStringLiteral("Fixed")), QStringLiteral("Locked"));
    QVERIFY(ui.named<ValueListEditor>("vleAudio")->IsFixedRow(0));
    QVERIFY(!(ui.named<ValueListEditor>("vleAudio")->item(0, 1)->flags() & Qt::ItemIsEditable));
    QCOMPARE(ui.named<ValueListEditor>("vleAdvanced")->Values(QStringLiteral("Free")), QStringLiteral("typed here"));
    QVERIFY(!ui.named<ValueListEditor>("vleAdvanced")->IsReadOnly(0));
    QVERIFY(ui.named<ValueListEditor>("vleAdvanced")->item(0, 1)->flags() & Qt::ItemIsEditable);
    // No message box was raised while the profile loaded.
    QVERIFY(desktop.messages.isEmpty());
}

void TestGrids::placementAndHeights_data()
{
    // Each row gives the parameter specs for a profile of type mkv, the keys expected in each
    // grid, and the three grid heights in video, audio, advanced order.
    QTest::addColumn<QStringList>("parameters");
    QTest::addColumn<QStringList>("video");
    QTest::addColumn<QStringList>("audio");
    QTest::addColumn<QStringList>("advanced");
    QTest::addColumn<QList<int>>("heights");

    // Four rows in the video grid give 4 x 18 = 72; an empty grid is 18 high.
    QTest::addRow("all video") << QStringList{"V1|1|free|x|x|", "V2|1|free|x|x|", "V3|1|free|x|x|", "V4|1|free|x|x|"}
                               << QStringList{"V1", "V2", "V3", "V4"} << QStringList{} << QStringList{}
                               << QList<int>{72, 18, 18};
    // A1 opens the audio grid. Odd's Sort of 7 names no grid and None has no Sort, so both stay in
    // the grid of the parameter before them: audio gets three rows, 3 x 18 = 54, while D goes to
    // advanced.
    QTest::addRow("sort falls back to the previous grid")
        << QStringList{"A1|2|free|x|x|", "Odd|7|free|x|x|", "None||free|x|x|", "D|3|free|x|x|"} << QStringList{}
        << QStringList{"A1", "Odd", "None"} << QStringList{"D"} << QList<int>{18, 54, 18};
    // Sort 0 names no grid and there is no earlier parameter to follow, so First lands in video.
    QTest::addRow("first parameter without a grid goes to video")
        << QStringList{"First|0|free|x|x|", "Second|2|free|x|x|"} << QStringList{"First"} << QStringList{"Second"}
        << QStringList{} << QList<int>{18, 18, 18};
    QTest::addRow("no parameters") << QStringList{} << QStringList{} << QStringList{} << QStringList{}
                                   << QList<int>{18, 18, 18};
}

void TestGrids::placementAndHeights()
{
    QFETCH(QStringList, parameters);
    QFETCH(QStringList, video);
    QFETCH(QStringList, audio);
    QFETCH(QStringList, advanced);
    QFETCH(QList<int>, heights);
    RecordingDesktop desktop;
    ProgramDir dir;
    // The mkv Type becomes the .mkv extension checked next.
    dir.writeProfile(QStringLiteral("P"), profileLines(QStringLiteral("mkv"), parameters));
    TMainForm form(dir.programFile());
    const WindowLookup ui(form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.profileExt(), QStringLiteral(".mkv"));
    QCOMPARE(rowKeys(ui.named<ValueListEditor>("vleVideo")), video);
    QCOMPARE(rowKeys(ui.named<ValueListEditor>("vleAudio")), audio);
    QCOMPARE(rowKeys(ui.named<ValueListEditor>("vleAdvanced")), advanced);
    QCOMPARE(
        (QList<int>{ui.named<ValueListEditor>("vleVideo")->height(), ui.named<ValueListEditor>("vleAudio")->height(),
                    ui.named<ValueListEditor>("vleAdvanced")->height()}),
        heights);
}

// Collapsing shrinks the grid to 1 pixel and pulls the audio header up by the 71 pixels lost;
// expanding then gives 73 rather than the 72 set at load.
void TestGrids::collapseAndExpand()
{
    RecordingDesktop desktop;
    ProgramDir dir;
    dir.writeProfile(QStringLiteral("P"),
                     profileLines(QString(), {"V1|1|free|x|x|", "V2|1|free|x|x|", "V3|1|free|x|x|", "V4|1|free|x|x|"}));
    TMainForm form(dir.programFile());
    const WindowLookup ui(form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(ui.named<ValueListEditor>("vleVideo")->height(), 72);
    QWidget* column = ui.named<QWidget>("ScrollBox1Contents");
    // Maps a widget's origin into the scroll column's coordinates, so the header's position can be
    // compared before and after a relayout.
    const auto top = [column](QWidget* widget) { return widget->mapTo(column, QPoint()).y(); };
    const int audioTop = top(ui.named<GroupHeader>("panAudio"));

    QTest::mouseClick(ui.named<QPushButton>("btnVideo"), Qt::LeftButton);
    QCOMPARE(ui.named<ValueListEditor>("vleVideo")->height(), 1);
    QCOMPARE(ui.named<QPushButton>("btnVideo")->text(), QStringLiteral("+"));
    // QTRY retries until the header has moved, since the relayout need not be finished when the
    // click returns.
    QTRY_COMPARE(top(ui.named<GroupHeader>("panAudio")), audioTop - 71);
    QTest::mouseClick(ui.named<QPushButton>("btnVideo"), Qt::LeftButton);
    QCOMPARE(ui.named<ValueListEditor>("vleVideo")->height(), 73);
    QCOMPARE(ui.named<QPushButton>("btnVideo")->text(), QStringLiteral("-"));

    // A reload while collapsed shows 18 x rows and keeps the "+" caption.
    QTest::mouseClick(ui.named<QPushButton>("btnVideo"), Qt::LeftButton);
    form.cmbProfileChange();
    QCOMPARE(ui.named<ValueListEditor>("vleVideo")->height(), 72);
    QCOMPARE(ui.named<QPushButton>("btnVideo")->text(), QStringLiteral("+"));
    QTest::mouseClick(ui.named<QPushButton>("btnVideo"), Qt::LeftButton);
    QCOMPARE(ui.named<ValueListEditor>("vleVideo")->height(), 73);
    QCOMPARE(ui.named<QPushButton>("btnVideo")->text(), QStringLiteral("-"));
    QTest::mouseClick(ui.named<QPushButton>("btnVideo"), Qt::LeftButton);
    QCOMPARE(ui.named<ValueListEditor>("vleVideo")->height(), 1);

    // The group bar's double click toggles like its button.
    QTest::mouseDClick(ui.named<GroupHeader>("panAudio"), Qt::LeftButton);
    QCOMPARE(ui.named<QPushButton>("btnAudio")->text(), QStringLiteral("+"));
    QCOMPARE(ui.named<ValueListEditor>("vleAudio")->height(), 1);
}

void TestGrids::indexOutsideTheListStopsTheLoad()
{
    RecordingDesktop desktop;
    ProgramDir dir;
    QByteArray bytes;
    for (const QString& line :
         profileLines(QStringLiteral("avi"), {"Good|1|free|x|x|", "Bad|2|list|A,B,|a,b,|5", "Later|3|free|x|x|"}))
        bytes += line.toUtf8() + "\n"; // LF line ends show whether the file was rewritten
    // writeProfile is bypassed so that the exact bytes on disk are known for the comparison at the
    // end.
    const QString path = dir.write(QStringLiteral("Profiles/Broken.apf"), bytes);

    TMainForm form(dir.programFile());
    const WindowLookup ui(form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Exactly one message is shown, and it names both the file and the parameter in quotes.
    QCOMPARE(desktop.messages.size(), 1);
    QVERIFY(desktop.messages[0].text.contains(QStringLiteral("Broken.apf")));
    QVERIFY(desktop.messages[0].text.contains(QStringLiteral("\"Bad\"")));
    // Good and Bad are placed, but Later, which comes after the bad index, never reaches the
    // advanced grid, while the Type read from [Main] still applies.
    QCOMPARE(rowKeys(ui.named<ValueListEditor>("vleVideo")), QStringList{"Good"});
    QCOMPARE(rowKeys(ui.named<ValueListEditor>("vleAudio")), QStringList{"Bad"});
    QCOMPARE(rowKeys(ui.named<ValueListEditor>("vleAdvanced")), QStringList{});
    QCOMPARE(form.profileExt(), QStringLiteral(".avi"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file keeps its exact bytes, LF endings included, and the form is left enabled.
    QCOMPARE(file.readAll(), bytes);
    QVERIFY(form.isEnabled());
}

// Profile A carries a Type and B has none; the preferences select profile 0 for the main form.
void TestGrids::settingsDialogLeavesProfileExtAlone()
{
    RecordingDesktop desktop;
    ProgramDir dir;
    dir.writeProfile(QStringLiteral("A"), profileLines(QStringLiteral("avi"), {"V|1|free|x|x|"}));
    dir.writeProfile(QStringLiteral("B"), profileLines(QString(), {"W|2|free|y|y|"}));
    dir.write(QStringLiteral("Preferences.ini"), "[Main]\r\nProfile=0\r\n");
    TMainForm form(dir.programFile());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Whatever extension the main form shows must survive the dialog's switch to B.
    const QString shownExt = form.profileExt();
    QVERIFY(!shownExt.isEmpty());
    TSettingForm* dialog = form.settingForm();
    dialog->show();
    dialog->cmbProfile->setCurrentIndex(dialog->cmbProfile->findText(QStringLiteral("B")));
    dialog->cmbProfileChange();
    // W's Sort of 2 puts it in the dialog's own audio grid, and loading it leaves the main form's
    // extension as it was.
    QCOMPARE(rowKeys(dialog->vleAudio), QStringList{"W"});
    QCOMPARE(form.profileExt(), shownExt);
    dialog->close();
}

// Fixed and Free both sort into the video grid, as rows 0 and 1.
void TestGrids::paintingMarksOnlyTheNameCell()
{
    RecordingDesktop desktop;
    ProgramDir dir;
    dir.writeProfile(QStringLiteral("P"), profileLines(QString(), {"Fixed|1|fixed|Locked|v|", "Free|1|free|Open|v|"}));
    TMainForm form(dir.programFile());
    const WindowLookup ui(form);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    ValueListEditor* grid = ui.named<ValueListEditor>("vleVideo");
    // With editing turned off, making the value cell current opens no editor over the painted
    // cell.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setCurrentCell(0, 1);
    grid->setFocus();
    QTRY_VERIFY(grid->hasFocus());

    // Collects the colours inside a cell, skipping two pixels on each edge so grid lines and
    // frames are left out; the 0xFFFFFF mask drops alpha so only RGB is compared.
    const auto pixelsOf = [](const QImage& image, const QRect& rect) {
        QSet<QRgb> colours;
        for (int y = rect.top() + 2; y < rect.bottom() - 1; ++y)
            for (int x = rect.left() + 2; x < rect.right() - 1; ++x)
                colours.insert(image.pixel(x, y) & 0xFFFFFF);
        return colours;
    };
    QImage image = grid->viewport()->grab().toImage();
    const QRect nameCell = grid->visualRect(grid->model()->index(0, 0));
    const QRect valueCell = grid->visualRect(grid->model()->index(0, 1));
    // While the grid has focus, the current row's name cell holds the blue and its value cell does
    // not; the fixed row's value is drawn in silver, and the free row's value is not.
    QVERIFY(pixelsOf(image, nameCell).contains(QColor(49, 106, 197).rgb() & 0xFFFFFF));
    QVERIFY(!pixelsOf(image, valueCell).contains(QColor(49, 106, 197).rgb() & 0xFFFFFF));
    QVERIFY(pixelsOf(image, valueCell).contains(QColor(192, 192, 192).rgb() & 0xFFFFFF)); // silver text
    const QRect freeValue = grid->visualRect(grid->model()->index(1, 1));
    QVERIFY(!pixelsOf(image, freeValue).contains(QColor(192, 192, 192).rgb() & 0xFFFFFF));

    // Pressing another grid takes the focus: the blue mark disappears.
    QTest::mouseClick(ui.named<ValueListEditor>("vleAudio")->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QTRY_VERIFY(!grid->hasFocus());
    // The viewport is grabbed again, since the earlier image still shows the focused state.
    image = grid->viewport()->grab().toImage();
    QVERIFY(!pixelsOf(image, nameCell).contains(QColor(49, 106, 197).rgb() & 0xFFFFFF));
}

// The quality row and the bit-rate row cannot both apply: the one not used
// is silver and says why, while the grid keeps every row and its keys; the
// target's row takes a typed number beside its choices.
void TestGrids::qualityRowSetsTheBitRateAside()
{
    // Uses an EditedProfile loaded straight from the shipped MP4 profile, with a lone grid bound
    // to its Video group and no main form.
    EditedProfile profile;
    QVERIFY(profile.load(QStringLiteral(FW_SOURCE_DIR "/resources/profiles/MP4 Video (H.264 + AAC).apf")));
    ValueListEditor video;
    video.Bind(&profile, EditedProfile::Video);
    const int bitRate = video.FindRow(QStringLiteral("Bit Rate"));
    const int target = video.FindRow(QStringLiteral("Target Quality"));
    QVERIFY(bitRate >= 0 && target >= 0);
    // With Quality at Auto, the bit-rate row applies and has no tooltip, while Target Quality is
    // unused.
    QCOMPARE(video.Values(QStringLiteral("Quality")), QStringLiteral("Auto"));
    QVERIFY(!video.IsUnused(bitRate));
    QVERIFY(video.item(bitRate, 1)->toolTip().isEmpty());
    QVERIFY(video.IsUnused(target));

    video.resize(300, 400);
    video.show();
    QVERIFY(QTest::qWaitForWindowExposed(&video));
    // Returns true as soon as one pixel of the row's value cell, away from its two-pixel border,
    // is silver. The viewport is grabbed on every call, so each check sees the latest values.
    const auto silverIn = [&video](int row) {
        const QImage image = video.viewport()->grab().toImage();
        const QRect cell = video.visualRect(video.model()->index(row, 1));
        for (int y = cell.top() + 2; y < cell.bottom() - 1; ++y)
            for (int x = cell.left() + 2; x < cell.right() - 1; ++x)
                if ((image.pixel(x, y) & 0xFFFFFF) == (QColor(192, 192, 192).rgb() & 0xFFFFFF))
                    return true;
        return false;
    };
    QVERIFY(!silverIn(bitRate));

    // Setting Quality to High sets the bit-rate row aside, with a tooltip naming the cause; Target
    // Quality stays unused under High.
    video.SetValues(QStringLiteral("Quality"), QStringLiteral("High"));
    QVERIFY(video.IsUnused(bitRate));
    QCOMPARE(video.item(bitRate, 1)->toolTip(), QStringLiteral("Not used: \"Quality\" is not \"Auto\""));
    QVERIFY(silverIn(bitRate));
    QVERIFY(video.IsUnused(target));

    // Choosing Target brings the Target Quality row into use and clears its tooltip.
    video.SetValues(QStringLiteral("Quality"), QStringLiteral("Target"));
    QVERIFY(!video.IsUnused(target));
    QVERIFY(video.item(target, 1)->toolTip().isEmpty());
    // A number typed in place of the choices.
    video.setCurrentCell(target, 1);
    // Opening the editor on the target's value cell gives a combo box that accepts typed text
    // besides its choices.
    video.edit(video.model()->index(target, 1));
    auto* combo = video.findChild<QComboBox*>();
    QVERIFY(combo && combo->isEditable());
    combo->setEditText(QStringLiteral("0.955"));
    QTest::keyClick(combo, Qt::Key_Return);
    // QTRY allows time for the committed text to reach the grid after the key press is handled.
    QTRY_COMPARE(video.Values(QStringLiteral("Target Quality")), QStringLiteral("0.955"));
}

// A profile saved while the target is a typed number keeps the choice it
// had, and loads again.
void TestGrids::typedTargetIsNotSaved()
{
    ProgramDir dir;
    const QString path = dir.path() + QStringLiteral("H264.apf");
    // Works on a copy of the shipped profile, which is made readable and writable by its owner
    // before SaveProfileValues rewrites it.
    QVERIFY(QFile::copy(QStringLiteral(FW_SOURCE_DIR "/resources/profiles/MP4 Video (H.264 + AAC).apf"), path));
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    EditedProfile profile;
    ValueListEditor video;
    ValueListEditor audio;
    ValueListEditor advanced;
    const ParameterGrids grids{&video, &audio, &advanced};
    // The grids are bound before the load, so the load fills all three of them.
    BindParameterGrids(grids, &profile);
    QVERIFY(profile.load(path));
    video.SetValues(QStringLiteral("Quality"), QStringLiteral("Target"));
    video.SetValues(QStringLiteral("Target Quality"), QStringLiteral("0.955"));
    // The save runs while Target Quality holds the typed 0.955.
    SaveProfileValues(grids, path);

    // After the reload, Quality is still Target and Target Quality shows one of its listed choices
    // rather than 0.955.
    QVERIFY(profile.load(path));
    QCOMPARE(video.Values(QStringLiteral("Quality")), QStringLiteral("Target"));
    QCOMPARE(video.Values(QStringLiteral("Target Quality")), QStringLiteral("Very good (0.96)"));
}

QTEST_MAIN(TestGrids)
#include "tst_grids.moc"
