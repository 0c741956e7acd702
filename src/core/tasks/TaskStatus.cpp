/*
 * Maps each TaskStatus to its one text and back through a single table, so writing and reading use
 * the same texts. A status missing from the table gives an empty text.
 */
#include "core/tasks/TaskStatus.h"

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<TaskStatus, const char*>, 6> StatusTexts{{
    {TaskStatus::Ok, "OK"},
    {TaskStatus::Converting, "Converting"},
    {TaskStatus::Paused, "Paused"},
    {TaskStatus::Complete, "Complete"},
    {TaskStatus::Failed, "Failed"},
    {TaskStatus::Stop, "Stop"},
}};

} // namespace

QString TaskStatusText(TaskStatus status)
{
    for (const auto& [each, text] : StatusTexts) {
        if (each == status)
            return QString::fromLatin1(text);
    }
    return {};
}

std::optional<TaskStatus> TaskStatusFromText(const QString& text)
{
    for (const auto& [status, each] : StatusTexts) {
        // The comparison is exact, case included, so "ok" names no status.
        if (text == QLatin1String(each))
            return status;
    }
    return std::nullopt;
}
