/*
 * Holds the rows of the profile being edited and addresses them by group and by position within
 * that group. indexOf maps that pair to an index in the flat row list, and row, value, isUnused
 * and setValue build on it. Both load methods clear the rows and refill them from the profile.
 * They emit rowsReset even when reading throws, so views never keep showing rows that were
 * dropped.
 */
#include "core/profiles/EditedProfile.h"

#include "core/profiles/ProfileCatalogue.h"
#include "core/storage/TNewInifile.h"

EditedProfile::EditedProfile(QObject* parent) : QObject(parent) {}

bool EditedProfile::load(const QString& path, QString* profileExt)
{
    if (!IsProfileThere(path))
        return false;
    m_rows.clear();
    try {
        TNewInifile ini(path);
        if (profileExt)
            *profileExt = ProfileExtOf(ini);
        AppendParameterRows(ini, m_rows);
        // Only read: a profile in a read-only file or folder must still load.
        ini.FreeAfterReading();
    } catch (...) {
        emit rowsReset();
        throw;
    }
    emit rowsReset();
    return true;
}

void EditedProfile::load(const TNewInifile& profile)
{
    m_rows.clear();
    try {
        AppendParameterRows(profile, m_rows);
    } catch (...) {
        emit rowsReset();
        throw;
    }
    emit rowsReset();
}

void EditedProfile::setRows(const QList<ParameterRow>& rows)
{
    m_rows = rows;
    emit rowsReset();
}

int EditedProfile::rowCount(int group) const
{
    int count = 0;
    for (const ParameterRow& row : m_rows) {
        if (row.shown.grid == group)
            ++count;
    }
    return count;
}

qsizetype EditedProfile::indexOf(int group, int position) const
{
    if (position < 0)
        return -1;
    // Example: for rows in groups 1, 2, 1, position 1 of group 1 is index 2.
    int seen = 0;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).shown.grid != group)
            continue;
        if (seen == position)
            return i;
        ++seen;
    }
    return -1;
}

ParameterRow EditedProfile::row(int group, int position) const
{
    const qsizetype at = indexOf(group, position);
    return at < 0 ? ParameterRow() : m_rows.at(at);
}

int EditedProfile::find(int group, const QString& name) const
{
    int position = 0;
    for (const ParameterRow& row : m_rows) {
        if (row.shown.grid != group)
            continue;
        // The first case-insensitive match wins, so a later row with the same name is never found
        // by name.
        if (row.shown.name.compare(name, Qt::CaseInsensitive) == 0)
            return position;
        ++position;
    }
    return -1;
}

QString EditedProfile::value(int group, const QString& name) const
{
    // A missing name gives -1, which row turns into an empty row, so the value is the empty text.
    return row(group, find(group, name)).shown.value;
}

bool EditedProfile::isUnused(int group, int position) const
{
    const qsizetype at = indexOf(group, position);
    // The rule looks names up only in the row's own group.
    return at >= 0 &&
           IsRowUnused(m_rows.at(at).usedWhen, [this, group](const QString& name) { return value(group, name); });
}

bool EditedProfile::setValue(int group, int position, const QString& value)
{
    const qsizetype at = indexOf(group, position);
    if (at < 0)
        return false;
    QString& held = m_rows[at].shown.value;
    // Writing the value the row already holds emits nothing, so listeners hear only of real
    // changes.
    if (held != value) {
        held = value;
        emit valueChanged(group, position);
    }
    return true;
}
