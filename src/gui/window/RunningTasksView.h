#pragma once

#include <QObject>

class BatchEngine;
class QLabel;
class QTreeWidget;
class TaskQueue;

// Shows the tasks a batch is running, however many at once: each running
// row's Status cell carries its progress (drawn as a bar by
// RunningProgressDelegate), and the converting label names the file that
// started first among those running, then "(+k)" for the others. When the
// last run has ended the label keeps the last file's name.
class RunningTasksView final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RunningTasksView)

public:
    RunningTasksView(BatchEngine& engine, const TaskQueue& tasks, QTreeWidget* list, QLabel* convertingFile,
                     QObject* parent);

private:
    void showRunningFiles();
    void setProgress(int row, const QVariant& percent);
    void clearAll();

    BatchEngine& m_engine;
    const TaskQueue& m_tasks;
    QTreeWidget* m_list;
    QLabel* m_convertingFile;
};
