#pragma once

#include <QObject>

class BatchEngine;
class QLabel;
class QTreeView;
class TaskQueue;

// Shows the tasks a batch is running, however many at once: each running
// task's progress and the estimate of its time left are the task model's
// data in its Status cell (drawn as a bar by RunningProgressDelegate), and the converting label names the file
// that started first among those running, then "(+k)" for the others. When
// the last run has ended the label keeps the last file's name.
class RunningTasksView final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RunningTasksView)

public:
    RunningTasksView(BatchEngine& engine, TaskQueue& tasks, QTreeView* list, QLabel* convertingFile, QObject* parent);

private:
    void showProgress(int index, int percent);
    void showRunningFiles();
    void clearAll();

    BatchEngine& m_engine;
    TaskQueue& m_tasks;
    QLabel* m_convertingFile;
};
