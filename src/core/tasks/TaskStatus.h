#pragma once

#include <QString>

#include <optional>

// Where a task stands. The list shows it, the queue file keeps it and
// framewright-batch reports it, each as the one text of TaskStatusText.
enum class TaskStatus {
    Ok,         // probed and waiting; also what a batch starts from
    Converting, // its run is going on
    Paused,     // its run is suspended
    Complete,   // its run ended well
    Failed,     // its run could not start or ended badly
    Stop,       // its run was stopped, or the program ended during it
};

QString TaskStatusText(TaskStatus status);
// The status a text names, exactly as TaskStatusText writes it; none for
// any other text (a hand-edited queue file may hold anything).
std::optional<TaskStatus> TaskStatusFromText(const QString& text);
