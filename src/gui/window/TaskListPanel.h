#pragma once

#include <QFrame>
#include <QImage>

#include <future>

class QLabel;
class QMenu;
class QToolButton;
class QTreeView;
class TaskQueue;
class WindowCommands;

// The task area of the main window (panMain): the list of tasks, the row of
// list commands above it, Add File, Add Dir and Settings below it, the
// welcome panel that covers the list until the first file is given, and the
// list's pop-up menu. Its buttons and menu items show the window's commands;
// what the commands do is wired by the window.
class TaskListPanel final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TaskListPanel)

public:
    TaskListPanel(const WindowCommands& commands, QWidget* parent);

    // Makes the list show `tasks`, which must outlive it.
    void showTasks(TaskQueue& tasks);

    QTreeView* list() const { return m_list; }
    // The welcome panel over the list.
    QWidget* welcome() const { return m_welcome; }
    // Has a worker draw the welcome picture while the window is being
    // finished, when the panel is to be on view at the first paint.
    void drawWelcomeAhead();
    QLabel* programName() const { return m_programName; }
    QMenu* popup() const { return m_popup; }
    // The controls that take the focus, in reading order.
    QList<QWidget*> focusOrder() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildCommandRows(const WindowCommands& commands);
    void buildList();
    void buildWelcome();

    QLabel* m_background = nullptr;
    QTreeView* m_list = nullptr;
    QFrame* m_welcome = nullptr;
    QLabel* m_welcomePicture = nullptr;
    std::future<QImage> m_welcomeAhead;
    QLabel* m_logo = nullptr;
    QLabel* m_programName = nullptr;
    QMenu* m_popup = nullptr;
    QList<QToolButton*> m_upperRow;
    QList<QToolButton*> m_lowerRow;
};
