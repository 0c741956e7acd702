/*
 * Connects the batch engine's signals to the task model's progress data and to the converting
 * label. A run's start writes 0, and each progress signal writes the percent with an estimate of
 * the time left. A status other than Converting or Paused, the task's end, or the batch's end
 * writes -1. The label changes only when a task starts or finishes.
 */
#include "gui/window/RunningTasksView.h"

#include "core/conversion/BatchEngine.h"
#include "core/conversion/ProgressParse.h"
#include "core/platform/PathRules.h"
#include "core/tasks/TaskQueue.h"
#include "gui/widgets/RunningProgressDelegate.h"

#include <QLabel>
#include <QTreeView>

RunningTasksView::RunningTasksView(BatchEngine& engine, TaskQueue& tasks, QTreeView* list, QLabel* convertingFile,
                                   QObject* parent)
    : QObject(parent), m_engine(engine), m_tasks(tasks), m_convertingFile(convertingFile)
{
    // Parented to the list, so the delegate lives as long as the view.
    list->setItemDelegateForColumn(TaskQueue::StatusColumn, new RunningProgressDelegate(list));
    connect(&engine, &BatchEngine::taskStarted, this, [this](int index) {
        m_tasks.setProgress(index, 0);
        showRunningFiles();
    });
    connect(&engine, &BatchEngine::taskProgress, this, &RunningTasksView::showProgress);
    connect(&engine, &BatchEngine::statusChanged, this, [this](int index, TaskStatus status) {
        // A run that is held keeps its bar; any other status ends it.
        if (status != TaskStatus::Converting && status != TaskStatus::Paused)
            m_tasks.setProgress(index, -1);
    });
    connect(&engine, &BatchEngine::taskFinished, this, [this](int index) {
        m_tasks.setProgress(index, -1);
        showRunningFiles();
    });
    connect(&engine, &BatchEngine::batchFinished, this, &RunningTasksView::clearAll);
}

void RunningTasksView::showProgress(int index, int percent)
{
    // The time left at the pace of the run so far, pauses left out.
    qint64 secondsLeft = -1;
    for (const RunningTask& task : m_engine.running()) {
        // With a percent of 0 no pace is known, and the estimate stays -1. Only a task found in
        // running() gets one.
        if (task.index == index && percent > 0)
            secondsLeft = RemainingSeconds(task.elapsedSeconds, percent, -1);
    }
    m_tasks.setProgress(index, percent, secondsLeft);
}

void RunningTasksView::showRunningFiles()
{
    const QList<RunningTask> running = m_engine.running();
    // After the last run the label keeps the name it showed.
    if (running.isEmpty())
        return;
    // For three running tasks, this shows the first one's file name followed by " (+2)".
    QString text = FileNamePart(m_tasks.at(running.first().index).FileName);
    if (running.size() > 1)
        text += QStringLiteral(" (+%1)").arg(running.size() - 1);
    m_convertingFile->setText(text);
}

void RunningTasksView::clearAll()
{
    // Every row is reset at the batch's end, including any whose own signals left a value behind.
    for (int row = 0; row < m_tasks.count(); ++row)
        m_tasks.setProgress(row, -1);
}
