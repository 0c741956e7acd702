#include "core/profiles/OptionSynthesis.h"

#include "core/conversion/EncoderCommand.h"
#include "core/profiles/EditedProfile.h"
#include "core/profiles/ParameterNumbers.h"
#include "core/profiles/ProfileCatalogue.h"
#include "core/profiles/ProfileError.h"
#include "core/storage/TNewInifile.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>

namespace {

const QString kMain = QStringLiteral("Main");

// One parameter as its section describes it. The grid is resolved by the
// caller, because an invalid "Sort" depends on the parameter before it.
struct Parameter {
    QString name;
    int sort = -1;
    bool readOnly = false;
    QString cmd;
    bool isList = true;
    QString caption;
    QString value;
    int index = 0;
    // "UsedWhen": the row applies only while another row shows a given
    // caption, and then passes "ValueWhenUnused" (usually nothing).
    QString usedWhen;
    QString valueWhenUnused;
};

int ParameterCount(const TNewInifile& ini)
{
    return ini.ReadInteger(kMain, QStringLiteral("Para"), 0);
}

Parameter ReadParameter(const TNewInifile& ini, int k)
{
    Parameter p;
    p.name = ini.ReadString(kMain, QString::number(k), QString());
    p.sort = ini.ReadInteger(p.name, QStringLiteral("Sort"), -1);
    p.readOnly = ini.ReadBool(p.name, QStringLiteral("ReadOnly"), false);
    p.cmd = ini.ReadString(p.name, QStringLiteral("cmd"), QString());
    p.isList = ini.ReadBool(p.name, QStringLiteral("List"), true);
    p.caption = ini.ReadString(p.name, QStringLiteral("Caption"), QString());
    p.value = ini.ReadString(p.name, QStringLiteral("Value"), QString());
    p.index = ini.ReadInteger(p.name, QStringLiteral("Index"), 0);
    p.usedWhen = ini.ReadString(p.name, QStringLiteral("UsedWhen"), QString());
    p.valueWhenUnused = ini.ReadString(p.name, QStringLiteral("ValueWhenUnused"), QString());
    return p;
}

// A grid number outside 1..3 keeps the grid of the parameter before; the
// first parameter has none before it and lands in the Video grid, as the
// grids place it when the profile is loaded.
int ChooseGrid(int sort, int previousGrid)
{
    return sort >= 1 && sort <= 3 ? sort : previousGrid;
}

int IndexOfCaption(const QStringList& captions, const QString& shown)
{
    for (int i = 0; i < captions.size(); ++i) {
        if (captions.at(i).compare(shown, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool IsUnused(const Parameter& p, int grid, const EditedProfile& edited)
{
    return IsRowUnused(p.usedWhen, [&](const QString& name) { return edited.value(grid, name); });
}

QString ArgumentOf(const Parameter& p, int grid, const EditedProfile& edited, const QString& profilePath)
{
    if (IsUnused(p, grid, edited))
        return p.valueWhenUnused;
    if (p.isList) {
        const QString shown = edited.value(grid, p.name);
        const int position = IndexOfCaption(SplitList(p.caption), shown);
        // A text that is none of the captions was put there on purpose, such
        // as a frame size typed into the custom size dialog: it goes to the
        // encoder as it stands.
        if (position < 0)
            return shown;
        const QStringList values = SplitList(p.value);
        if (position >= values.size()) {
            throw ProfileError(profilePath, p.name,
                               QStringLiteral("The choice \"%1\" of parameter \"%2\" has no encoder value: its "
                                              "\"Value\" list holds %3 items, fewer than its \"Caption\" list.")
                                   .arg(shown, p.name)
                                   .arg(values.size()));
        }
        return values.at(position);
    }
    if (p.readOnly)
        return p.value;
    return edited.value(grid, p.name);
}

// The filter chain a switch opens: 'v' for the video filters, 'a' for the
// audio filters, 0 for any other switch. ffmpeg keeps only the last of
// several -vf (or -af), so every row that adds a filter joins one chain.
char ChainOf(const QString& cmd)
{
    const QString word = cmd.trimmed();
    if (word == QStringLiteral("-vf") || word == QStringLiteral("-filter:v"))
        return 'v';
    if (word == QStringLiteral("-af") || word == QStringLiteral("-filter:a"))
        return 'a';
    return 0;
}

} // namespace

void BuildOptionString(const QString& profilePath, const EditedProfile& edited, QString& options)
{
    if (!IsProfileThere(profilePath))
        return;
    TNewInifile ini(profilePath);
    BuildOptionString(ini, edited, options);
    // Only read: a profile in a read-only file or folder must still convert.
    ini.FreeAfterReading();
}

void BuildOptionString(const TNewInifile& profile, const EditedProfile& edited, QString& options)
{
    // The outputs of these switches are named with the profile's type, which
    // may have changed since the profile was shown.
    ProfileExtOf(profile);
    // Contributions are collected apart and appended only once the whole
    // profile has been read, so a malformed profile leaves no half-built
    // switch text behind.
    struct Switch {
        QString cmd;
        QString argument;
    };
    QList<Switch> switches;
    // Where the video and the audio chain stand in `switches`: the first row
    // that adds a filter of the kind; the later ones join it in row order.
    qsizetype chainAt[2] = {-1, -1};
    int grid = 1;
    const int count = ParameterCount(profile);
    for (const int k : ParameterNumbers(profile, count)) {
        const Parameter p = ReadParameter(profile, k);
        grid = ChooseGrid(p.sort, grid);
        QString argument = ArgumentOf(p, grid, edited, profile.filePath());
        if (p.cmd.isEmpty() || argument.isEmpty())
            continue;
        // A lone backslash asks for the switch by itself, without argument.
        if (argument == QStringLiteral("\\")) {
            switches.append({p.cmd, QString()});
            continue;
        }
        if (const char chain = ChainOf(p.cmd)) {
            qsizetype& at = chainAt[chain == 'v' ? 0 : 1];
            if (at >= 0) {
                switches[at].argument += u',' + argument;
                continue;
            }
            at = switches.size();
        }
        switches.append({p.cmd, argument});
    }
    QString contributions;
    for (const Switch& s : std::as_const(switches))
        contributions += u' ' + s.cmd + u' ' + s.argument;
    options += contributions;
}

QList<ParameterContribution> ParameterContributions(const TNewInifile& profile, const EditedProfile& edited)
{
    QList<ParameterContribution> contributions;
    qsizetype chainAt[2] = {-1, -1};
    int grid = 1;
    const int count = ParameterCount(profile);
    for (const int k : ParameterNumbers(profile, count)) {
        const Parameter p = ReadParameter(profile, k);
        grid = ChooseGrid(p.sort, grid);
        ParameterContribution contribution;
        contribution.name = p.name;
        const QString argument = ArgumentOf(p, grid, edited, profile.filePath());
        if (!p.cmd.isEmpty() && !argument.isEmpty()) {
            contribution.arguments = SplitCommandLine(p.cmd);
            const bool typed =
                !IsUnused(p, grid, edited) &&
                (p.isList ? IndexOfCaption(SplitList(p.caption), edited.value(grid, p.name)) < 0 : !p.readOnly);
            if (typed) {
                contribution.arguments << argument;
            } else if (argument != QStringLiteral("\\")) {
                const QStringList words = SplitCommandLine(argument);
                if (words.size() == 1) {
                    contribution.arguments << words;
                } else {
                    contribution.arguments.clear();
                    contribution.severalWords = argument;
                }
            }
            const char chain = ChainOf(p.cmd);
            if (chain && !contribution.arguments.isEmpty() && argument != QStringLiteral("\\")) {
                qsizetype& at = chainAt[chain == 'v' ? 0 : 1];
                if (at >= 0) {
                    // The filter joins the chain of the first row that added one.
                    ParameterContribution& first = contributions[at];
                    contribution.chainFilter = contribution.arguments.constLast();
                    contribution.joinedInto = first.name;
                    contribution.arguments.clear();
                    first.arguments.last() += u',' + contribution.chainFilter;
                } else {
                    at = contributions.size();
                }
            }
        }
        contributions.append(contribution);
    }
    return contributions;
}

QList<ShownRow> LoadedProfileValues(const QString& profilePath)
{
    QList<ShownRow> rows;
    if (!IsProfileThere(profilePath))
        return rows;
    TNewInifile ini(profilePath);
    for (const ParameterRow& row : ProfileParameterRows(ini))
        rows.append(row.shown);
    ini.FreeAfterReading();
    return rows;
}

QList<ParameterRow> ProfileParameterRows(const TNewInifile& profile)
{
    QList<ParameterRow> rows;
    AppendParameterRows(profile, rows);
    return rows;
}

void AppendParameterRows(const TNewInifile& profile, QList<ParameterRow>& rows)
{
    int grid = 1;
    const int count = ParameterCount(profile);
    for (const int k : ParameterNumbers(profile, count)) {
        const Parameter p = ReadParameter(profile, k);
        grid = ChooseGrid(p.sort, grid);
        ParameterRow row;
        row.shown = ShownRow{grid, p.name, p.caption};
        row.usedWhen = p.usedWhen;
        row.typed = p.isList && profile.ReadBool(p.name, QStringLiteral("Typed"), false);
        if (p.isList) {
            row.kind = ParameterRow::Kind::List;
            row.captions = SplitList(p.caption);
            if (p.index < 0 || p.index >= row.captions.size()) {
                // The row is shown, without a value, up to the broken parameter.
                row.shown.value.clear();
                rows.append(row);
                throw ProfileError(profile.filePath(), p.name,
                                   QStringLiteral("its \"Index\" %1 lies outside its list of %2 choices")
                                       .arg(p.index)
                                       .arg(row.captions.size()));
            }
            row.shown.value = row.captions.at(p.index);
        } else {
            row.kind = p.readOnly ? ParameterRow::Kind::Fixed : ParameterRow::Kind::Free;
        }
        rows.append(row);
    }
}

bool IsRowUnused(const QString& usedWhen, const std::function<QString(const QString&)>& shownIn)
{
    const qsizetype colon = usedWhen.indexOf(u':');
    if (colon <= 0)
        return false;
    const QString shown = shownIn(usedWhen.left(colon).trimmed());
    // A profile without the row it names has nothing to set this one aside.
    return !shown.isEmpty() && shown.compare(usedWhen.mid(colon + 1).trimmed(), Qt::CaseInsensitive) != 0;
}

bool IsPlainOutputType(const QString& type)
{
    if (type.isEmpty() || type.size() > 10)
        return false;
    return std::all_of(type.cbegin(), type.cend(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
    });
}

QString ProfileExtOf(const TNewInifile& profile)
{
    const QString type = profile.ReadString(kMain, QStringLiteral("Type"), QStringLiteral("mp4"));
    if (!IsPlainOutputType(type)) {
        throw ProfileError(profile.filePath(), QStringLiteral("Type"),
                           QStringLiteral("its value \"%1\" is not an output type: a type is 1 to 10 letters and "
                                          "digits, such as \"mp4\"")
                               .arg(type));
    }
    return u'.' + type;
}
