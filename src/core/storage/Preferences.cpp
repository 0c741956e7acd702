/*
 * Holds the program's preference values, loading the "Main" section through setValues so that
 * changed() is emitted only when something differs.
 */
#include "core/storage/Preferences.h"

void Preferences::setValues(const PreferenceValues& values)
{
    // Comparing first keeps a reload of identical values from emitting changed().
    if (m_values == values)
        return;
    m_values = values;
    emit changed();
}

void Preferences::load(const TNewInifile& ini, const QString& programDirectory, int profileCount)
{
    setValues(ReadPreferenceValues(ini, PreferenceSection::Main, programDirectory, profileCount));
}
