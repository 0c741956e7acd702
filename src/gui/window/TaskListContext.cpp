/*
 * Hands the enabling of the list commands to the window's commands object.
 */
#include "gui/window/TaskListContext.h"

#include "gui/window/WindowCommands.h"

void SetListCommandsEnabled(const TaskListContext& context, bool enabled)
{
    context.commands->setListCommandsEnabled(enabled);
}
