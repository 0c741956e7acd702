// The edited profile: its rows as a profile loads them, its edits as the
// encoder switches see them, and the window's grids and framewright-batch's
// --set rows as two ways to the same switches.
#include "ProgramDir.h"
#include "RecordingDesktop.h"

#include "WindowLookup.h"
#include "cli/ProfileSettings.h"
#include "core/conversion/EncoderCommand.h"
#include "core/profiles/EditedProfile.h"
#include "core/profiles/ProfileError.h"
#include "core/storage/TNewInifile.h"
#include "gui/widgets/ValueListEditor.h"
#include "gui/window/TMainForm.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

namespace {

// A profile whose parameters are given as "name|Sort|kind|cmd|Caption|Value|Index"
// where kind is list, fixed or free.
QStringList profileLines(const QString& type, const QStringList& parameters)
{
    QStringList lines{QStringLiteral("[Main]"), QStringLiteral("Type=") + type};
    lines << QStringLiteral("Para=%1").arg(parameters.size());
    for (int k = 0; k < parameters.size(); ++k)
        lines << QStringLiteral("%1=%2").arg(k).arg(parameters[k].section(u'|', 0, 0));
    for (const QString& parameter : parameters) {
        const QStringList f = parameter.split(u'|');
        lines << QStringLiteral("[") + f[0] + QStringLiteral("]") << QStringLiteral("Sort=") + f[1];
        if (f[2] == QLatin1String("fixed"))
            lines << QStringLiteral("List=0") << QStringLiteral("ReadOnly=1");
        else if (f[2] == QLatin1String("free"))
            lines << QStringLiteral("List=0");
        lines << QStringLiteral("cmd=") + f[3] << QStringLiteral("Caption=") + f[4] << QStringLiteral("Value=") + f[5];
        if (f.size() > 6)
            lines << QStringLiteral("Index=") + f[6];
    }
    return lines;
}

// One row of each kind, and a row whose "Sort" names no group.
const QStringList kMixed{QStringLiteral("Codec|1|list|-c:v|Fast,Small,Same,|fast,small,same,|1"),
                         QStringLiteral("Size|1|list|-s|Original Size,Custom Size,640x360,|,,640x360,|0"),
                         QStringLiteral("Audio|2|fixed|-c:a|AAC|aac"),
                         QStringLiteral("Title|3|free|-metadata|title=none|"), QStringLiteral("Odd|7|free|-g|25|")};

QString options(const QString& path, const EditedProfile& edited)
{
    QString text;
    BuildOptionString(path, edited, text);
    return text;
}

} // namespace

class TestEditedProfile : public QObject
{
    Q_OBJECT

private slots:
    void loadsRowsIntoTheirGroups();
    void brokenIndexKeepsTheRowsBefore();
    void editsReachTheSwitches_data();
    void editsReachTheSwitches();
    void gridEditAndSetRowGiveTheSameSwitches();
    void usedWhenSetsARowAside_data();
    void usedWhenSetsARowAside();
};

void TestEditedProfile::loadsRowsIntoTheirGroups()
{
    ProgramDir dir;
    const QString path = dir.writeProfile(QStringLiteral("Mixed"), profileLines(QStringLiteral("mkv"), kMixed));
    EditedProfile edited;
    QSignalSpy resets(&edited, &EditedProfile::rowsReset);
    QString ext;
    QVERIFY(edited.load(path, &ext));
    QCOMPARE(ext, QStringLiteral(".mkv"));
    QCOMPARE(resets.size(), 1);

    QCOMPARE(edited.rowCount(EditedProfile::Video), 2);
    QCOMPARE(edited.rowCount(EditedProfile::Audio), 1);
    QCOMPARE(edited.rowCount(EditedProfile::Advanced), 2);
    const ParameterRow codec = edited.row(EditedProfile::Video, 0);
    QCOMPARE(codec.kind, ParameterRow::Kind::List);
    QCOMPARE(codec.captions, (QStringList{"Fast", "Small", "Same"}));
    QCOMPARE(codec.shown.value, QStringLiteral("Small"));
    QCOMPARE(edited.row(EditedProfile::Audio, 0).kind, ParameterRow::Kind::Fixed);
    QCOMPARE(edited.value(EditedProfile::Audio, QStringLiteral("audio")), QStringLiteral("AAC"));
    // A row without a group of its own stays in the group of the row before.
    QCOMPARE(edited.row(EditedProfile::Advanced, 1).shown.name, QStringLiteral("Odd"));
    QCOMPARE(edited.row(EditedProfile::Advanced, 1).kind, ParameterRow::Kind::Free);
    QCOMPARE(edited.find(EditedProfile::Video, QStringLiteral("Odd")), -1);
    QCOMPARE(options(path, edited), QStringLiteral(" -c:v small -c:a aac -metadata title=none -g 25"));

    // A path without a file changes nothing.
    QVERIFY(!edited.load(dir.profileFolder() + QStringLiteral("Gone.apf"), &ext));
    QCOMPARE(edited.rows().size(), 5);
    QCOMPARE(resets.size(), 1);
}

void TestEditedProfile::brokenIndexKeepsTheRowsBefore()
{
    ProgramDir dir;
    const QString path = dir.writeProfile(
        QStringLiteral("Broken"),
        profileLines(QStringLiteral("avi"), {"Good|1|free|-a|x|", "Bad|2|list|-b|A,B,|a,b,|5", "Later|3|free|-c|y|"}));
    EditedProfile edited;
    edited.setRows({ParameterRow{{1, QStringLiteral("Earlier"), QStringLiteral("1")}, ParameterRow::Kind::Free, {}}});
    QSignalSpy resets(&edited, &EditedProfile::rowsReset);
    QString ext;
    try {
        edited.load(path, &ext);
        QFAIL("an Index outside the choices must be reported");
    } catch (const ProfileError& error) {
        QCOMPARE(error.parameter(), QStringLiteral("Bad"));
    }
    // The grids show what was read up to the broken row, which has no value.
    QCOMPARE(resets.size(), 1);
    QCOMPARE(ext, QStringLiteral(".avi"));
    QCOMPARE(edited.rows().size(), 2);
    QCOMPARE(edited.row(EditedProfile::Video, 0).shown.name, QStringLiteral("Good"));
    QCOMPARE(edited.row(EditedProfile::Audio, 0).shown.name, QStringLiteral("Bad"));
    QCOMPARE(edited.row(EditedProfile::Audio, 0).captions, (QStringList{"A", "B"}));
    QCOMPARE(edited.value(EditedProfile::Audio, QStringLiteral("Bad")), QString());
}

void TestEditedProfile::editsReachTheSwitches_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");

    QTest::addRow("another choice") << 1 << 0 << "Same"
                                    << " -c:v same -c:a aac -metadata title=none -g 25";
    QTest::addRow("a size in place of the choices") << 1 << 1 << "1280x720"
                                                    << " -c:v small -s 1280x720 -c:a aac -metadata title=none -g 25";
    QTest::addRow("a free row cleared") << 3 << 0 << ""
                                        << " -c:v small -c:a aac -g 25";
    QTest::addRow("a free row typed") << 3 << 1 << "50"
                                      << " -c:v small -c:a aac -metadata title=none -g 50";
}

void TestEditedProfile::editsReachTheSwitches()
{
    QFETCH(int, group);
    QFETCH(int, position);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    ProgramDir dir;
    const QString path = dir.writeProfile(QStringLiteral("Mixed"), profileLines(QStringLiteral("mp4"), kMixed));
    EditedProfile edited;
    QVERIFY(edited.load(path));
    QSignalSpy changes(&edited, &EditedProfile::valueChanged);

    QVERIFY(edited.setValue(group, position, value));
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes.at(0), (QVariantList{group, position}));
    QCOMPARE(options(path, edited), expected);
    // The same value again is no change.
    QVERIFY(edited.setValue(group, position, value));
    QCOMPARE(changes.size(), 1);
    QVERIFY(!edited.setValue(group, 9, value));
}

void TestEditedProfile::gridEditAndSetRowGiveTheSameSwitches()
{
    RecordingDesktop desktop;
    ProgramDir dir;
    const QString path = dir.writeProfile(QStringLiteral("Mixed"), profileLines(QStringLiteral("mp4"), kMixed));
    TMainForm form(dir.programFile());
    const WindowLookup ui(form);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));

    // In the window: the next choice of "Codec" from its list, and a title
    // typed into the free row.
    ValueListEditor* video = ui.named<ValueListEditor>("vleVideo");
    video->setFocus();
    video->setCurrentCell(video->FindRow(QStringLiteral("Codec")), 1);
    if (!video->indexWidget(video->currentIndex()))
        video->edit(video->currentIndex());
    auto* combo = qobject_cast<QComboBox*>(video->indexWidget(video->currentIndex()));
    QVERIFY(combo);
    QTest::keyClick(combo, Qt::Key_Down);
    ValueListEditor* advanced = ui.named<ValueListEditor>("vleAdvanced");
    advanced->setFocus();
    advanced->setCurrentCell(advanced->FindRow(QStringLiteral("Title")), 1);
    if (!advanced->indexWidget(advanced->currentIndex()))
        advanced->edit(advanced->currentIndex());
    auto* line = qobject_cast<QLineEdit*>(advanced->indexWidget(advanced->currentIndex()));
    QVERIFY(line);
    line->setText(QStringLiteral("title=Holiday"));
    QTest::keyClick(line, Qt::Key_Return);
    QCOMPARE(form.editedProfile().value(EditedProfile::Video, QStringLiteral("Codec")), QStringLiteral("Same"));
    // The editor hands its text over on a later turn of the event loop.
    QTRY_COMPARE(form.editedProfile().value(EditedProfile::Advanced, QStringLiteral("Title")),
                 QStringLiteral("title=Holiday"));

    // In framewright-batch: the same two rows set with --set.
    EditedProfile batch;
    QVERIFY(batch.load(path));
    QCOMPARE(ApplySetting(batch, QStringLiteral("codec=same")), QString());
    QCOMPARE(ApplySetting(batch, QStringLiteral("Title=title=Holiday")), QString());

    const QString expected = QStringLiteral(" -c:v same -c:a aac -metadata title=Holiday -g 25");
    QCOMPARE(options(path, form.editedProfile()), expected);
    QCOMPARE(options(path, batch), expected);
    QStringList arguments;
    TNewInifile profile(path);
    for (const ParameterContribution& contribution : ParameterContributions(profile, batch))
        arguments += contribution.arguments;
    QCOMPARE(JoinCommandLine(arguments), expected);

    // A value set in the profile shows in the grid that shows its row.
    form.editedProfile().setValue(EditedProfile::Advanced, 1, QStringLiteral("12"));
    QCOMPARE(advanced->Values(QStringLiteral("Odd")), QStringLiteral("12"));
}

void TestEditedProfile::usedWhenSetsARowAside_data()
{
    QTest::addColumn<QString>("quality");
    QTest::addColumn<bool>("rateUsed");
    QTest::addColumn<bool>("targetUsed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("auto") << "Auto" << true << false << " -b:v 900k";
    QTest::newRow("a step") << "High" << false << false << " -crf 18";
    QTest::newRow("target") << "Target" << false << true << " -crf {target} -target-quality 0.955";
}

// A row with "UsedWhen" applies only while the row it names shows that
// caption: the profile says so to the grids and to the switches alike,
// whether the rows were set in a grid or with --set; a number typed in place
// of the target's choices is taken.
void TestEditedProfile::usedWhenSetsARowAside()
{
    QFETCH(QString, quality);
    QFETCH(bool, rateUsed);
    QFETCH(bool, targetUsed);
    QFETCH(QString, expected);
    RecordingDesktop desktop;
    ProgramDir dir;
    QStringList lines = profileLines(QStringLiteral("mp4"),
                                     {QStringLiteral("Bit Rate|1|list|-b:v|Auto,900 kbps,|,900k,|1"),
                                      QStringLiteral("Quality|1|list|-crf|Auto,High,Target,|,18,{target},|0"),
                                      QStringLiteral("Target Quality|1|list|-target-quality|Good (0.94),|0.94,|0")});
    lines.insert(lines.indexOf(QStringLiteral("[Quality]")), QStringLiteral("UsedWhen=Quality:Auto"));
    lines << QStringLiteral("Typed=1") << QStringLiteral("UsedWhen=Quality:Target");
    const QString path = dir.writeProfile(QStringLiteral("Rules"), lines);

    EditedProfile batch;
    QVERIFY(batch.load(path));
    QCOMPARE(ApplySetting(batch, QStringLiteral("Quality=") + quality), QString());
    QCOMPARE(ApplySetting(batch, QStringLiteral("Target Quality=0.955")), QString());
    QCOMPARE(batch.isUnused(EditedProfile::Video, 0), !rateUsed);
    QCOMPARE(batch.isUnused(EditedProfile::Video, 2), !targetUsed);
    QCOMPARE(options(path, batch), expected);

    // The window's grid shows the same rule on the same rows.
    TMainForm form(dir.programFile());
    ValueListEditor* video = WindowLookup(form).named<ValueListEditor>("vleVideo");
    form.editedProfile().setRows(batch.rows());
    QCOMPARE(video->IsUnused(0), !rateUsed);
    QCOMPARE(video->IsUnused(2), !targetUsed);
    QCOMPARE(video->item(0, 1)->toolTip().isEmpty(), rateUsed);
    QCOMPARE(options(path, form.editedProfile()), expected);
}

QTEST_MAIN(TestEditedProfile)
#include "tst_editedprofile.moc"
