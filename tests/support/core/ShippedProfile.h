#pragma once

// What the quality tests and the quality bench both build a batch from:
// a task as adding a probed file leaves it, and a profile's switches with
// some of its rows set as a user sets them in the grids.
#include "core/conversion/ProbedTask.h"
#include "core/profiles/EditedProfile.h"
#include "core/profiles/OptionSynthesis.h"
#include "core/tasks/TaskRecord.h"
#include "core/tasks/TimeText.h"

#include <QList>
#include <QPair>
#include <QString>

// A task as adding a probed file of `seconds` leaves it, for an MP4 profile.
inline ltvItemData ProbedMp4Task(const QString& path, double seconds)
{
    ProbeFindings findings;
    findings.duration = SecondsToTimeText(seconds);
    return TaskFromProbe(path, findings, QStringLiteral(".mp4"));
}

// The switches of the profile at `path` with each named row set to its
// value (a row not named, or named with an empty value, keeps its own).
inline QString SwitchesWith(const QString& path, const QList<QPair<QString, QString>>& values)
{
    EditedProfile edited;
    edited.load(path);
    QList<ParameterRow> rows = edited.rows();
    for (ParameterRow& parameter : rows) {
        for (const auto& [name, value] : values) {
            if (parameter.shown.name == name && !value.isEmpty())
                parameter.shown.value = value;
        }
    }
    edited.setRows(rows);
    QString options;
    BuildOptionString(path, edited, options);
    return options;
}
