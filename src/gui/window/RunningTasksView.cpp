#include "gui/window/RunningTasksView.h"

#include "core/conversion/BatchEngine.h"
#include "core/platform/PathRules.h"
#include "core/tasks/TaskQueue.h"
#include "gui/widgets/RunningProgressDelegate.h"

#include <QLabel>
#include <QTreeWidget>

namespace {

// Column 0 is the caption; the status, sub-item 2, is in column 3.
constexpr int StatusColumn = 3;

} // namespace

RunningTasksView::RunningTasksView(BatchEngine& engine, const TaskQueue& tasks, QTreeWidget* list,
                                   QLabel* convertingFile, QObject* parent)
    : QObject(parent), m_engine(engine), m_tasks(tasks), m_list(list), m_convertingFile(convertingFile)
{
    m_list->setItemDelegateForColumn(StatusColumn, new RunningProgressDelegate(m_list));
    connect(&engine, &BatchEngine::taskStarted, this, [this](int index) {
        setProgress(index, 0);
        showRunningFiles();
    });
    connect(&engine, &BatchEngine::taskProgress, this, [this](int index, int percent) { setProgress(index, percent); });
    connect(&engine, &BatchEngine::statusChanged, this, [this](int index, const QString& status) {
        // A run that is held keeps its bar; any other status ends it.
        if (status != QStringLiteral("Converting") && status != QStringLiteral("Paused"))
            setProgress(index, QVariant());
    });
    connect(&engine, &BatchEngine::taskFinished, this, [this](int index) {
        setProgress(index, QVariant());
        showRunningFiles();
    });
    connect(&engine, &BatchEngine::batchFinished, this, &RunningTasksView::clearAll);
}

void RunningTasksView::showRunningFiles()
{
    const QList<RunningTask> running = m_engine.running();
    // After the last run the label keeps the name it showed.
    if (running.isEmpty())
        return;
    QString text = FileNamePart(m_tasks.at(running.first().index).FileName);
    if (running.size() > 1)
        text += QStringLiteral(" (+%1)").arg(running.size() - 1);
    m_convertingFile->setText(text);
}

void RunningTasksView::setProgress(int row, const QVariant& percent)
{
    if (QTreeWidgetItem* item = m_list->topLevelItem(row))
        item->setData(StatusColumn, RunningProgressRole, percent);
}

void RunningTasksView::clearAll()
{
    for (int row = 0; row < m_list->topLevelItemCount(); ++row)
        m_list->topLevelItem(row)->setData(StatusColumn, RunningProgressRole, QVariant());
}
