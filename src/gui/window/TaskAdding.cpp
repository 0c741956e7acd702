#include "gui/window/TaskAdding.h"

#include "core/platform/PathRules.h"
#include "core/tasks/MediaNames.h"
#include "core/tasks/TaskQueue.h"
#include "gui/platform/Desktop.h"
#include "gui/window/TMainForm.h"
#include "gui/window/TaskAddQueue.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QTextStream>
#include <QTreeWidget>

namespace {

// The longest dropped path taken. A longer one is skipped whole: cut short
// it would name some other file or folder.
constexpr qsizetype MaxDroppedPathLength = 253;

void EnableListCommandsIfTasks(TMainForm& form)
{
    if (!form.Tasks->isEmpty())
        form.SetListCommandsEnabled(true);
}

// The lower-cased extension of a path's file name, dot included.
QString LowerExtensionOf(const QString& path)
{
    const QString name = FileNamePart(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot).toLower();
}

// The lines of a list file, each one path; CR LF and LF both end a line.
// A file that cannot be read lists nothing.
QStringList ReadListFile(const QString& listFile)
{
    QFile file(listFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QTextStream lines(&file);
    QStringList paths;
    QString line;
    while (lines.readLineInto(&line))
        paths.append(line);
    return paths;
}

QStringList FolderPatterns(const QString& inputMask)
{
    return inputMask.split(u';', Qt::SkipEmptyParts);
}

// The accepted files directly inside a folder, sorted by name without
// regard to case, each with the folder's path.
QStringList FolderFiles(const TMainForm& form, const QString& folder)
{
    // Without QDir::Hidden and QDir::System hidden and system entries stay
    // out, and without QDir::CaseSensitive the patterns ignore case.
    const QStringList names =
        QDir(folder).entryList(FolderPatterns(form.InputMask), QDir::Files, QDir::Name | QDir::IgnoreCase);
    const QString prefix = AppendSeparator(folder);
    QStringList files;
    files.reserve(names.size());
    for (const QString& name : names)
        files.append(prefix + name);
    return files;
}

} // namespace

void AddTaskFile(TMainForm& form, const QString& path)
{
    TaskAddQueue::of(form).append({path});
}

void AddTaskFolder(TMainForm& form, const QString& folder)
{
    TaskAddQueue::of(form).append(FolderFiles(form, folder));
}

void ImportCommandLine(TMainForm& form, const QStringList& arguments)
{
    if (arguments.isEmpty())
        return;
    const QStringList paths =
        LowerExtensionOf(arguments.first()) == QStringLiteral(".tmp") ? ReadListFile(arguments.first()) : arguments;
    // One list for the queue, so that the files keep the order they were
    // named in whatever order their probes end.
    QStringList files;
    for (const QString& path : paths) {
        const QFileInfo entry(path);
        if (entry.isFile()) {
            if (HasInputExtension(path, form.InputExtensions))
                files.append(path);
        } else if (entry.isDir()) {
            files += FolderFiles(form, path);
        }
    }
    TaskAddQueue::of(form).append(files);
}

void AddFilesCommand(TMainForm& form)
{
    const QStringList files = Desktop::current().openFileNames(&form, ToQtNameFilter(form.OpenDialogFilter));
    // The order earlier versions used and users know: the second entry
    // through the last, then the first.
    QStringList ordered = files.mid(1);
    if (!files.isEmpty())
        ordered.append(files.first());
    TaskAddQueue& adding = TaskAddQueue::of(form);
    adding.append(ordered);

    // A list of one row shows that task in the output grid, once the files
    // chosen here are in.
    adding.afterAdding([&form] {
        QTreeWidget* list = form.ltvTask;
        if (form.Tasks->count() == 1) {
            QTreeWidgetItem* only = list->topLevelItem(0);
            list->setCurrentItem(only);
            only->setSelected(true);
            form.ltvTaskClick();
        }
    });
    form.ltvTask->setFocus();
    EnableListCommandsIfTasks(form);
}

void AddDirCommand(TMainForm& form)
{
    QString folder;
    if (Desktop::current().browseForFolder(&form, QStringLiteral("Add a directory to the Task List"), &folder))
        TaskAddQueue::of(form).append(FolderFiles(form, folder));
    form.ltvTask->setFocus();
    EnableListCommandsIfTasks(form);
}

void DropPaths(TMainForm& form, const QStringList& paths)
{
    // A running conversion disables the list, and no task joins a running batch.
    if (!form.ltvTask->isEnabled())
        return;
    QStringList files;
    for (const QString& path : paths) {
        if (path.size() > MaxDroppedPathLength)
            continue;
        if (QFileInfo(path).isDir())
            files += FolderFiles(form, path);
        else if (HasInputExtension(path, form.InputExtensions))
            files.append(path);
    }
    TaskAddQueue::of(form).append(files);
    EnableListCommandsIfTasks(form);
}
