/*
 * Builds the task row for a probed file from the probe's duration and picture size, covering the
 * whole source.
 */
#include "core/conversion/ProbedTask.h"

#include "core/platform/PathRules.h"
#include "core/tasks/MediaNames.h"
#include "core/tasks/TaskStatus.h"

ltvItemData TaskFromProbe(const QString& path, const ProbeFindings& findings, const QString& profileExt)
{
    const QString zero = QStringLiteral("00:00:00.0");
    ltvItemData task;
    // Field -1 holds the path; fields 5 and 8 start at zero, while 0, 6, 7 and 9 each take the
    // same probed duration.
    SetTaskField(task, -1, path);
    SetTaskField(task, 0, findings.duration);
    SetTaskField(task, 1, findings.videoSize);
    SetTaskField(task, 2, TaskStatusText(TaskStatus::Ok));
    SetTaskField(task, 3, InputOutputName(path));
    SetTaskField(task, 4, profileExt);
    SetTaskField(task, 5, zero);
    SetTaskField(task, 6, findings.duration);
    SetTaskField(task, 7, findings.duration);
    SetTaskField(task, 8, zero);
    SetTaskField(task, 9, findings.duration);
    return task;
}
