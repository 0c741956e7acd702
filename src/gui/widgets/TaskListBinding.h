#pragma once

#include "core/conversion/SizeEstimate.h"

#include <QColor>
#include <QHash>
#include <QIdentityProxyModel>
#include <QSet>

class QTreeView;
class TaskQueue;

// The colour of the status "Failed" in the list.
inline const QColor FailedStatusColour{Qt::red};

// Makes a task list show a task queue: one row per task, with the queue's
// four columns, and a failed task's status in FailedStatusColour with the
// reason of the failure as its tip, and each file's whole path as the tip
// of its name, which the queue (knowing nothing of
// colours or of encoders) cannot say itself. The rows are only a view:
// everything else is the queue's data, and the selection follows the tasks
// as they move.
//
// A fifth column, "Plan", hidden until chosen from the header's menu, shows
// what the batch decided to do with each file and why (copy it, convert
// only its sound, convert it); the status cell's tip says it too.
//
// A sixth column, "Estimate", hidden likewise, shows the size each file's
// output is expected to have and the time its conversion is expected to
// take, as soon as they are known; its header's tip says the total of the
// files whose estimates are known.
class TaskListBinding final : public QIdentityProxyModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TaskListBinding)

public:
    // The column after the queue's own.
    static constexpr int PlanColumn = 4;
    static constexpr int EstimateColumn = 5;

    // Sets itself as the list's model; it lives as long as the list.
    // `queue` must outlive the list.
    TaskListBinding(TaskQueue& queue, QTreeView* list);

    // The plan for the task with the input `path`, as one line ("Copy: H.264
    // 1280x720 and AAC already fit the profile"); an empty text forgets it.
    void setPlan(const QString& path, const QString& plan);
    QString planOf(int row) const;
    // The estimate for the task with the input `path`; nullopt forgets it.
    void setEstimate(const QString& path, const std::optional<TaskEstimate>& estimate);
    std::optional<TaskEstimate> estimateOf(int row) const;
    // Before Start: all the estimates at once, by input path, the tasks
    // whose estimates come from samples at Start (shown as AtStartText
    // until their own estimates are set) and those whose quick tries are
    // under way (MeasuringText).
    void setEstimatesBeforeStart(const QHash<QString, TaskEstimate>& estimates, const QSet<QString>& atStart,
                                 const QSet<QString>& measuring = {});
    static inline const QString AtStartText = QStringLiteral("measured at Start");
    static inline const QString MeasuringText = QStringLiteral("being measured");
    // "12.3 MB, about 45 s": an estimate as the list shows it.
    static QString EstimateText(const TaskEstimate& estimate);
    // The total of the tasks in the list whose estimates are known, such as
    // "Estimated output: 123.4 MB, about 5 min 20 s to convert (3 of 4
    // files)"; empty when none is known.
    QString estimateTotal() const;
    // Shows or hides the estimate column.
    void showEstimates(bool shown);

signals:
    // An estimate was set or forgotten: the total may have changed.
    void estimatesChanged();

public:
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    QModelIndex sibling(int row, int column, const QModelIndex& idx) const override;
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    TaskQueue& m_queue;
    // By input path, which is one task's alone and stays with it wherever
    // it moves.
    QHash<QString, QString> m_plans;
    QHash<QString, TaskEstimate> m_estimates;
    QSet<QString> m_atStart;
    QSet<QString> m_measuring;
    bool m_estimatesToShow = false;
    QTreeView* m_list;
};
