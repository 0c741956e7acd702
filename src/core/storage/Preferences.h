#pragma once

#include "core/storage/PreferenceValues.h"

#include <QObject>

class TNewInifile;

// The preferences in use, one object for the whole program: whoever needs a
// setting reads it here, whoever changes one (the settings dialog, the main
// window's output folder and profile) sets it here, and changed() tells
// everyone else. A new setting is a field of PreferenceValues, with its key
// beside the others in ReadPreferenceValues and WriteGeneralValues.
class Preferences final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Preferences)

public:
    explicit Preferences(QObject* parent = nullptr) : QObject(parent) {}

    const PreferenceValues& values() const { return m_values; }
    const QString& outputPath() const { return m_values.outputPath; }
    int profile() const { return m_values.profile; }
    int synMode() const { return m_values.synMode; }
    bool autoOpenDir() const { return m_values.autoOpenDir; }
    bool autoExit() const { return m_values.autoExit; }
    bool autoTurnOff() const { return m_values.autoTurnOff; }
    bool overwrite() const { return m_values.overwrite; }
    bool acceptOtherTypes() const { return m_values.acceptOtherTypes; }
    bool includeSubfolders() const { return m_values.includeSubfolders; }
    bool keepFolderStructure() const { return m_values.keepFolderStructure; }

    // Sets one setting, as in set(&PreferenceValues::autoExit, true).
    template <typename Value> void set(Value PreferenceValues::*field, const Value& value)
    {
        if (m_values.*field == value)
            return;
        m_values.*field = value;
        emit changed();
    }
    void setValues(const PreferenceValues& values);
    // The values of the "Main" section, as ReadPreferenceValues gives them.
    void load(const TNewInifile& ini, const QString& programDirectory, int profileCount);

signals:
    void changed();

private:
    PreferenceValues m_values;
};
