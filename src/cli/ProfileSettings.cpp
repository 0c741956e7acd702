#include "cli/ProfileSettings.h"

#include "core/conversion/EncoderCommand.h"
#include "core/profiles/EditedProfile.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

namespace {

// The row, caption and separator whose meaning the window's size dialog
// fixes; compared exactly, as the window compares them.
const QString kVideoSize = QStringLiteral("Video Size");
const QString kCustomSize = QStringLiteral("Custom Size");

const QStringList kGridNames{QStringLiteral("Video"), QStringLiteral("Audio"), QStringLiteral("Advanced")};

QString Quoted(const QString& text)
{
    return u'"' + text + u'"';
}

QString QuotedList(const QStringList& items)
{
    QStringList quoted;
    for (const QString& item : items)
        quoted << Quoted(item);
    return quoted.join(QStringLiteral(", "));
}

bool OffersCustomSize(const ParameterRow& row)
{
    return row.shown.name == kVideoSize && row.captions.contains(kCustomSize);
}

// A side of a frame: a whole number above 0 in plain digits, nothing
// around them (no sign, no blank).
bool IsFrameSide(QStringView text)
{
    if (text.isEmpty() || text.size() > 5 || text.front() == u'0')
        return false;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// A size as the dialog would put it into the row: exactly WIDTHxHEIGHT.
// The row's value reaches the encoder as it stands, so nothing else may
// ride along with it.
bool IsCustomSize(const QString& value)
{
    const qsizetype separator = value.indexOf(u'x');
    return separator >= 0 && IsFrameSide(QStringView(value).left(separator)) &&
           IsFrameSide(QStringView(value).mid(separator + 1));
}

// A number typed in place of a typed row's choices: digits and one point.
bool IsPlainNumber(const QString& value)
{
    static const QRegularExpression number(QStringLiteral(R"(^(\d+\.?\d*|\.\d+)$)"));
    return number.match(value).hasMatch();
}

QString ChoicesOf(const ParameterRow& row)
{
    QString choices = QuotedList(row.captions);
    if (OffersCustomSize(row))
        choices += QStringLiteral(", or a size as WIDTHxHEIGHT in place of \"Custom Size\"");
    if (row.typed)
        choices += QStringLiteral(", or a number");
    return choices;
}

// The value a list row takes for `value`: the caption it names, or the
// size itself in place of "Custom Size"; the empty text, with `problem`
// set, when it takes none.
QString ListRowValue(const ParameterRow& row, const QString& value, QString* problem)
{
    const QString& name = row.shown.name;
    if (OffersCustomSize(row)) {
        if (value == kCustomSize) {
            *problem = QStringLiteral("%1 takes the size itself, as WIDTHxHEIGHT (such as 1280x720), in place of %2.")
                           .arg(Quoted(name), Quoted(kCustomSize));
            return QString();
        }
        if (IsCustomSize(value))
            return value;
    }
    for (const QString& caption : std::as_const(row.captions)) {
        if (caption.compare(value, Qt::CaseInsensitive) == 0)
            return caption;
    }
    if (row.typed && IsPlainNumber(value))
        return value;
    *problem = QStringLiteral("%1 has no choice %2. Its choices: %3.").arg(Quoted(name), Quoted(value), ChoicesOf(row));
    return QString();
}

QString WhatRowTakes(const ParameterRow& row)
{
    switch (row.kind) {
    case ParameterRow::Kind::List:
        return QStringLiteral("choices: ") + ChoicesOf(row);
    case ParameterRow::Kind::Fixed:
        return QStringLiteral("fixed by the profile");
    case ParameterRow::Kind::Free:
        return QStringLiteral("any text");
    }
    return QString();
}

} // namespace

QString ApplySetting(EditedProfile& profile, const QString& setting)
{
    const qsizetype equals = setting.indexOf(u'=');
    const QString name = setting.left(equals);
    const QString value = setting.mid(equals + 1);
    // The first row of that name in profile order.
    QHash<int, int> positions;
    for (const ParameterRow& row : profile.rows()) {
        const int group = row.shown.grid;
        const int position = positions[group]++;
        if (row.shown.name.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        QString problem;
        switch (row.kind) {
        case ParameterRow::Kind::List: {
            const QString chosen = ListRowValue(row, value, &problem);
            if (problem.isEmpty())
                profile.setValue(group, position, chosen);
            return problem;
        }
        case ParameterRow::Kind::Fixed:
            return QStringLiteral("%1 is fixed by the profile (%2) and cannot be set.")
                .arg(Quoted(row.shown.name), Quoted(row.shown.value));
        case ParameterRow::Kind::Free:
            profile.setValue(group, position, value);
            return QString();
        }
    }
    QStringList names;
    for (const ParameterRow& row : profile.rows())
        names << row.shown.name;
    if (names.isEmpty())
        return QStringLiteral("The profile has no rows; there is no %1 to set.").arg(Quoted(name));
    return QStringLiteral("The profile has no row %1. Its rows: %2.").arg(Quoted(name), QuotedList(names));
}

QString DescribeProfile(const QString& profileName, const QString& profileExt, const QList<ParameterRow>& rows,
                        const QList<ParameterContribution>& contributions)
{
    QString text = QStringLiteral("Profile: %1\nOutput files: *%2\n").arg(profileName, profileExt);
    for (int grid = 1; grid <= int(kGridNames.size()); ++grid) {
        text += u'\n' + kGridNames.at(grid - 1) + QStringLiteral(":\n");
        bool any = false;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const ParameterRow& row = rows.at(i);
            if (row.shown.grid != grid)
                continue;
            any = true;
            const ParameterContribution contribution = contributions.value(i);
            const QStringList& added = contribution.arguments;
            QString adds = added.isEmpty() ? QStringLiteral("nothing") : JoinCommandLine(added).mid(1);
            if (!contribution.joinedInto.isEmpty()) {
                adds = QStringLiteral("%1 to the filter chain of \"%2\"")
                           .arg(JoinCommandLine({contribution.chainFilter}).mid(1), contribution.joinedInto);
            }
            text += QStringLiteral("  %1 = %2\n      %3\n      adds: %4\n")
                        .arg(row.shown.name, row.shown.value, WhatRowTakes(row), adds);
        }
        if (!any)
            text += QStringLiteral("  (no rows)\n");
    }
    return text;
}
