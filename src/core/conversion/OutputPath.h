#pragma once

#include "core/platform/FileKind.h"
#include "core/tasks/TaskRecord.h"

#include <QString>
#include <functional>

// The output file of the task at `taskIndex` (0-based) in the folder typed
// by the user: the folder, the task's output name (the input's base name
// when the task has none) and the profile's extension. When the name is in
// use and may not be replaced, or when it may not be written at all, the
// name gets "_" and the task's position counted from 1, again with the
// profile's extension; an indexed name that is no better gets a further
// "_2", "_3" and so on, up to the first usable one.
// `kindOf` tells what a name holds (KindOfFileAt). A name that holds
// anything, even a link that leads nowhere, is in use; with `overwrite` a
// regular file, or a link in the place of one, may be replaced (the link
// itself, never what it leads to), and nothing else ever is.
// A file may not be written when it is the task's own input (by any path
// that reaches it) or when `isTaken` names it: the batch's other inputs,
// which must not be written over before they are converted, and the outputs
// of its earlier tasks, which must not be replaced by a later one.
// Empty when the output name with the extension is not one file name of its
// own in the folder (IsPlainOutputName, and no separator in the extension):
// such a task has no output anywhere.
QString BuildOutputPath(const QString& folderText, const ltvItemData& task, const QString& profileExt, int taskIndex,
                        bool overwrite, const std::function<FileKind(const QString&)>& kindOf,
                        const std::function<bool(const QString&)>& isTaken = {});

// The task's output name (folder, output name, profile's extension) when a
// finished conversion already lies there, or an empty text. The encoder
// writes under a hidden temporary name and renames the file only when it
// is whole, so a non-empty regular file (or a link to one) at the output
// name is a finished file; the task's own input, reached by any path, never
// counts as its output. Empty too for a name BuildOutputPath refuses.
QString FinishedOutputOf(const QString& folderText, const ltvItemData& task, const QString& profileExt);
// The folder the task's output goes into: the folder typed by the user, or
// the task's subfolder under it, ending in a separator. A subfolder that is
// not a plain relative one (IsPlainSubfolder) counts as none: nothing may
// send an output out of the folder the user chose.
QString TaskOutputFolder(const QString& folderText, const ltvItemData& task);

// The task's own encoder switches: its start when it differs from the
// source's start, its length in seconds to the tenth (as the time texts
// show it) when it differs from the duration. Empty for a task that
// converts the whole source.
QString ClipSwitches(const ltvItemData& task);
