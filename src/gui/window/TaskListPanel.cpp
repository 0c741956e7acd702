#include "gui/window/TaskListPanel.h"

#include "core/tasks/TaskQueue.h"
#include "gui/artwork/Artwork.h"
#include "gui/widgets/PictureWhenShown.h"
#include "gui/widgets/TaskListBinding.h"
#include "gui/window/PanelLayout.h"
#include "gui/window/WindowCommands.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QResizeEvent>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

const QColor kListHeaderColour(202, 227, 255); // colour value 16769994
constexpr QSize kWelcomeSize(536, 362);

// A command button of the rows around the list, untouched by the skin. It
// is at least `width` wide and grows to its text in a wider font.
QToolButton* newCommandButton(const char* name, QAction* command, const char* glyph, int glyphSide, int width,
                              int height, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1StringView(name));
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setProperty("tag", 9999);
    command->setIcon(Artwork::Glyph(QString::fromLatin1(glyph)));
    button->setDefaultAction(command);
    button->setIconSize(QSize(glyphSide, glyphSide));
    button->setMinimumWidth(width);
    button->setFixedHeight(height);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

} // namespace

TaskListPanel::TaskListPanel(const WindowCommands& commands, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("panMain"));
    setAutoFillBackground(true);
    m_background = new QLabel(this);
    m_background->setObjectName(QStringLiteral("imgMainBackground"));

    // White strips left and right of the list, and above and below it.
    auto* columns = new QHBoxLayout(this);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);
    columns->addWidget(NewWhiteStrip(QStringLiteral("panLeft"), this, QSize(8, -1)));
    auto* middle = new QVBoxLayout;
    middle->setSpacing(0);
    columns->addLayout(middle, 1);
    columns->addWidget(NewWhiteStrip(QStringLiteral("panRight"), this, QSize(8, -1)));

    auto* upper = NewPanel(QStringLiteral("panSmallToolbar"), this);
    upper->setProperty("tag", 9999);
    upper->setFixedHeight(30);
    auto* lower = NewPanel(QStringLiteral("panToolbar"), this);
    lower->setFixedHeight(44);
    m_upperRow = {newCommandButton("sbtnDelete", commands.remove, "delete", 16, 70, 24, upper),
                  newCommandButton("sbtnClear", commands.clear, "clear", 16, 66, 24, upper),
                  newCommandButton("sbtnUp", commands.moveUp, "up", 16, 82, 24, upper),
                  newCommandButton("sbtnDown", commands.moveDown, "down", 16, 92, 24, upper),
                  newCommandButton("SpeedButton1", commands.about, "about", 16, 70, 24, upper),
                  newCommandButton("SpeedButton2", commands.help, "help", 16, 70, 24, upper)};
    auto* upperRow = new QHBoxLayout(upper);
    upperRow->setContentsMargins(0, 3, 2, 3);
    upperRow->setSpacing(2);
    for (int i = 0; i < 4; ++i)
        upperRow->addWidget(m_upperRow[i]);
    upperRow->addStretch(1);
    upperRow->addWidget(m_upperRow[4]);
    upperRow->addWidget(m_upperRow[5]);

    m_lowerRow = {newCommandButton("sbtnAddFile", commands.addFile, "add-file", 24, 100, 32, lower),
                  newCommandButton("sbtnAddDir", commands.addDir, "add-dir", 24, 100, 32, lower),
                  newCommandButton("sbtnOptions", commands.settings, "settings", 24, 100, 32, lower)};
    auto* lowerRow = new QHBoxLayout(lower);
    lowerRow->setContentsMargins(0, 6, 0, 6);
    lowerRow->setSpacing(6);
    lowerRow->addWidget(m_lowerRow[0]);
    lowerRow->addWidget(m_lowerRow[1]);
    lowerRow->addStretch(1);
    lowerRow->addWidget(m_lowerRow[2]);

    buildList();
    buildWelcome();
    // The list and the welcome panel over it share one place, which takes
    // whatever room the window gains.
    auto* listPlace = new QGridLayout;
    listPlace->addWidget(m_list, 0, 0);
    listPlace->addWidget(m_welcome, 0, 0);
    middle->addWidget(upper);
    middle->addWidget(NewWhiteStrip(QStringLiteral("Panel2"), this, QSize(-1, 2)));
    middle->addLayout(listPlace, 1);
    middle->addWidget(NewWhiteStrip(QStringLiteral("Panel3"), this, QSize(-1, 2)));
    middle->addSpacing(2);
    middle->addWidget(lower);

    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("ppmTask"));
    m_popup->addActions({commands.open, commands.showLog});
    m_popup->addSeparator();
    m_popup->addActions({commands.addFile, commands.addDir});
    m_popup->addSeparator();
    m_popup->addActions({commands.remove, commands.clear, commands.undo});
}

void TaskListPanel::buildList()
{
    // Its model, the task queue with its four captions, comes with the queue.
    m_list = new QTreeView(this);
    m_list->setObjectName(QStringLiteral("ltvTask"));
    m_list->header()->setStretchLastSection(false);
    m_list->setRootIsDecorated(false);
    m_list->setItemsExpandable(false);
    m_list->setUniformRowHeights(true);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    // A long path loses its middle, so that the file's name stays in view.
    m_list->setTextElideMode(Qt::ElideMiddle);
    m_list->header()->setSectionsMovable(false);
    // The width the columns below were drawn for; a change of the list's
    // width is spread over them from there.
    m_list->setProperty("tag", 562);
    QPalette headerPalette = m_list->header()->palette();
    headerPalette.setColor(QPalette::Button, kListHeaderColour);
    headerPalette.setColor(QPalette::Window, kListHeaderColour);
    m_list->header()->setPalette(headerPalette);
}

void TaskListPanel::buildWelcome()
{
    m_welcome = NewPanel(QStringLiteral("panbg"), this);
    m_welcomePicture = new QLabel(m_welcome);
    m_welcomePicture->setObjectName(QStringLiteral("imgWelcome"));
    m_welcomePicture->setScaledContents(true);
    // Drawn when the panel first comes on view: tasks restored at start hide
    // it before the window shows, and then neither picture is needed.
    SetPictureWhenShown(m_welcomePicture, [this] {
        if (m_welcomeAhead.valid())
            return QPixmap::fromImage(m_welcomeAhead.get());
        return Artwork::WelcomePanel(kWelcomeSize);
    });
    m_logo = new QLabel(m_welcome);
    m_logo->setObjectName(QStringLiteral("imgLogo"));
    m_logo->setScaledContents(true);
    m_logo->setFixedSize(100, 100);
    SetPictureWhenShown(m_logo, [] { return Artwork::WelcomeLogo(QSize(100, 100)); });
    m_programName = new QLabel(m_welcome);
    m_programName->setObjectName(QStringLiteral("labProgramName"));
    m_programName->setAlignment(Qt::AlignCenter);
    m_programName->setFixedHeight(40);
    QFont nameFont = m_programName->font();
    nameFont.setPointSize(20);
    nameFont.setBold(true);
    m_programName->setFont(nameFont);

    auto* place = new QGridLayout(m_welcome);
    place->setContentsMargins(0, 0, 0, 0);
    place->addWidget(m_welcomePicture, 0, 0);
    auto* words = new QVBoxLayout;
    words->setContentsMargins(0, 90, 0, 0);
    words->setSpacing(20);
    words->addWidget(m_logo, 0, Qt::AlignHCenter);
    words->addWidget(m_programName);
    words->addStretch(1);
    place->addLayout(words, 0, 0);
}

void TaskListPanel::drawWelcomeAhead()
{
    if (m_welcome->isHidden() || !m_welcomePicture->pixmap().isNull() || m_welcomeAhead.valid())
        return;
    const qreal ratio = Artwork::PictureRatio();
    m_welcomeAhead =
        std::async(std::launch::async, [ratio] { return Artwork::WelcomePanelImage(kWelcomeSize, ratio); });
}

void TaskListPanel::showTasks(TaskQueue& tasks)
{
    new TaskListBinding(tasks, m_list);
    m_list->setColumnWidth(0, 230);
    m_list->setColumnWidth(1, 90);
    m_list->setColumnWidth(2, 80);
    m_list->setColumnWidth(3, 100);
    // The welcome panel covers the list; a task behind it, restored from the
    // last run or brought back by Undo, would be converted unseen.
    connect(&tasks, &TaskQueue::rowsInserted, m_welcome, &QWidget::hide);
}

QList<QWidget*> TaskListPanel::focusOrder() const
{
    QList<QWidget*> order(m_upperRow.cbegin(), m_upperRow.cend());
    order << m_list;
    order << QList<QWidget*>(m_lowerRow.cbegin(), m_lowerRow.cend());
    return order;
}

void TaskListPanel::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // The background at the very back, under every other child.
    m_background->setGeometry(rect());
    m_background->setPixmap(Artwork::MainBackground(size()));
    m_background->lower();
}
