/*
 * Sets the enabled state of every action in listCommands; an empty list changes nothing.
 */
#include "gui/window/TaskListParts.h"

#include <QAction>

void SetListCommandsEnabled(const TaskListParts& parts, bool enabled)
{
    for (QAction* command : parts.listCommands)
        command->setEnabled(enabled);
}
