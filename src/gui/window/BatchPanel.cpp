/*
 * Builds the bottom panel of the main window. The settings panel and the progress panel share one
 * grid cell and take turns, while Start and Stop sit over a background picture at the right.
 * showBusy switches between the two panels as a batch begins or ends. attach connects the engine's
 * progress reports and batch end, and stores the engine the clock reads; until it is called, ticks
 * show nothing. A one-second timer redraws elapsed and remaining time from the engine's clock.
 * Mouse moves over the right panel or its background reset the hover look of every picture button.
 */
#include "gui/window/BatchPanel.h"

#include "core/conversion/BatchEngine.h"
#include "core/tasks/TimeText.h"
#include "gui/artwork/Artwork.h"
#include "gui/widgets/PictureButton.h"
#include "gui/window/PanelLayout.h"
#include "gui/window/RunningTasksView.h"
#include "gui/window/WindowCommands.h"

#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Whole percent with a sign: 42 gives "42%".
QString PercentText(int percent)
{
    return QString::number(percent) + u'%';
}

// Every label is 18 pixels high at a fixed width; only labels given a name get an object name, so
// the caption labels stay unnamed.
QLabel* newLabel(const QString& text, int width, QWidget* parent, const char* name = nullptr)
{
    auto* label = new QLabel(text, parent);
    if (name)
        label->setObjectName(QLatin1StringView(name));
    label->setFixedSize(width, 18);
    return label;
}

// The percent is shown by a label beside each bar, so the bar's own text is hidden; the range 0 to
// 100 matches the percents showProgress gives.
QProgressBar* newBar(const char* name, QWidget* parent)
{
    auto* bar = new QProgressBar(parent);
    bar->setObjectName(QLatin1StringView(name));
    bar->setFixedSize(400, 16);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    return bar;
}

PictureButton* newPicture(const char* name, QPixmap (*frame)(int, qreal), QWidget* parent)
{
    // The button asks only for frame n; the artwork function always gets 0 as its second argument.
    return new PictureButton(
        QLatin1StringView(name), [frame](int n) { return frame(n, 0); }, parent);
}

// A row of the progress panel: each widget after the gap before it.
QHBoxLayout* newRow(std::initializer_list<std::pair<int, QWidget*>> widgets)
{
    // Zero spacing makes each gap exactly the number given, and the trailing stretch packs the
    // widgets to the left: {{0, caption}, {4, value}} puts the caption at the left edge and the
    // value 4 pixels after it.
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    for (const auto& [gap, widget] : widgets) {
        row->addSpacing(gap);
        row->addWidget(widget, 0, Qt::AlignVCenter);
    }
    row->addStretch(1);
    return row;
}

} // namespace

BatchPanel::BatchPanel(const WindowCommands& commands, const std::function<QWidget*(QWidget*)>& makeSettings,
                       QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("panBottom"));
    // The settings panel gets the same fixed width as the progress panel, 637, so swapping the two
    // never moves the pictures on the right.
    m_settings = makeSettings(this);
    m_settings->setFixedWidth(637);
    buildProgress(commands);
    // The panel starts idle; the progress shows only after showBusy(true).
    m_progress->hide();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The settings and the progress take turns in one place.
    auto* turns = new QGridLayout;
    // Both sit in cell 0,0, so whichever is visible fills the place.
    turns->addWidget(m_settings, 0, 0);
    turns->addWidget(m_progress, 0, 0);
    row->addLayout(turns);
    row->addStretch(1);
    row->addWidget(buildPictures(commands));

    // Started and stopped by showBusy, and also stopped by the engine's batch end once attach has
    // run.
    m_clock = new QTimer(this);
    m_clock->setObjectName(QStringLiteral("timerTime"));
    m_clock->setInterval(1000);
    connect(m_clock, &QTimer::timeout, this, &BatchPanel::tick);
}

QWidget* BatchPanel::buildProgress(const WindowCommands& commands)
{
    m_progress = NewPanel(QStringLiteral("panBottomLeft"), this);
    m_progress->setFixedWidth(637);
    // Only the widgets that change during a batch are kept as members; the captions are made
    // inline in the rows below.
    m_convertingFile = newLabel(QString(), 450, m_progress, "labConvertingFile");
    m_elapsed = newLabel(QString(), 120, m_progress, "labElapsed");
    m_remaining = newLabel(QString(), 120, m_progress, "labRemaining");
    m_current = newBar("pgbCurrent", m_progress);
    m_currentText = newLabel(QStringLiteral("0%"), 50, m_progress, "labCurProgress");
    m_total = newBar("pgbTotal", m_progress);
    m_totalText = newLabel(QStringLiteral("0%"), 50, m_progress, "labTotalProgress");

    auto* rows = new QVBoxLayout;
    rows->setContentsMargins(16, 6, 0, 0);
    rows->setSpacing(0);
    rows->addLayout(newRow({{0, newLabel(QStringLiteral("Converting:"), 90, m_progress)}, {4, m_convertingFile}}));
    rows->addSpacing(2);
    rows->addLayout(newRow({{0, newLabel(QStringLiteral("Time Elapsed:"), 90, m_progress)},
                            {4, m_elapsed},
                            {60, newLabel(QStringLiteral("Time Remaining:"), 110, m_progress)},
                            {4, m_remaining}}));
    rows->addSpacing(3);
    rows->addLayout(
        newRow({{0, newLabel(QStringLiteral("Current:"), 90, m_progress)}, {4, m_current}, {8, m_currentText}}));
    rows->addSpacing(3);
    rows->addLayout(newRow({{0, newLabel(QStringLiteral("Total:"), 90, m_progress)}, {4, m_total}, {8, m_totalText}}));
    rows->addStretch(1);

    // Pause and Resume stand at the right end of the progress panel, just
    // beside Stop, and are on view only with that panel, during a batch.
    m_pause = newPicture("imgPause", &Artwork::PauseFrame, m_progress);
    m_pause->setFixedSize(Artwork::PauseFrameSize);
    m_pause->setToolTip(QStringLiteral("Pause (Ctrl+P)"));
    m_pause->setAccessibleName(QStringLiteral("Pause"));
    m_resume = newPicture("imgResume", &Artwork::ResumeFrame, m_progress);
    m_resume->setFixedSize(Artwork::PauseFrameSize);
    m_resume->setToolTip(QStringLiteral("Resume (Ctrl+P)"));
    m_resume->setAccessibleName(QStringLiteral("Resume"));
    m_resume->hide();
    // Both pictures trigger the one pause command, which itself decides between pausing and
    // resuming; showPaused only picks which picture shows.
    for (PictureButton* picture : {m_pause, m_resume})
        connect(picture, &PictureButton::clicked, commands.pause, &QAction::trigger);
    // Pause and Resume share one cell, 16 pixels down; the stretch of the empty row below keeps
    // them at the top.
    auto* pauseColumn = new QGridLayout;
    pauseColumn->setContentsMargins(0, 16, 0, 0);
    pauseColumn->addWidget(m_pause, 0, 0, Qt::AlignTop);
    pauseColumn->addWidget(m_resume, 0, 0, Qt::AlignTop);
    pauseColumn->setRowStretch(1, 1);

    auto* panel = new QHBoxLayout(m_progress);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->setSpacing(0);
    panel->addLayout(rows);
    panel->addSpacing(4);
    panel->addLayout(pauseColumn);
    panel->addStretch(1);
    return m_progress;
}

QWidget* BatchPanel::buildPictures(const WindowCommands& commands)
{
    QFrame* right = NewPanel(QStringLiteral("panBottomRight"), this);
    right->setFixedSize(175, 90);
    right->setMouseTracking(true);
    QFrame* plate = NewPanel(QStringLiteral("Panel1"), right);
    plate->setFixedSize(165, 90);
    plate->setMouseTracking(true);
    auto* rightRow = new QHBoxLayout(right);
    rightRow->setContentsMargins(5, 0, 5, 0);
    rightRow->addWidget(plate);

    m_picturesBackground = new QLabel(plate);
    m_picturesBackground->setObjectName(QStringLiteral("Image3"));
    m_picturesBackground->setMouseTracking(true);
    // The background picture is drawn at the plate's size, 165 by 90.
    m_picturesBackground->setPixmap(Artwork::BottomBackground(plate->size()));
    m_start = newPicture("imgStart", &Artwork::StartFrame, plate);
    m_start->setFixedSize(133, 65);
    m_start->setAccessibleName(QStringLiteral("Start"));
    m_stop = newPicture("imgStop", &Artwork::StopFrame, plate);
    m_stop->setFixedSize(133, 65);
    m_stop->setAccessibleName(QStringLiteral("Stop"));
    m_stop->hide();
    auto* layers = new QGridLayout(plate);
    layers->setContentsMargins(0, 0, 0, 0);
    layers->addWidget(m_picturesBackground, 0, 0);
    auto* buttons = new QGridLayout;
    // Start and Stop share one cell, inset over the background, which fills cell 0,0 of the plate
    // alone.
    buttons->setContentsMargins(16, 16, 16, 9);
    buttons->addWidget(m_start, 0, 0);
    buttons->addWidget(m_stop, 0, 0);
    layers->addLayout(buttons, 0, 0);

    // Start only announces the wish; whoever listens to startWanted starts the batch.
    connect(m_start, &PictureButton::clicked, this, &BatchPanel::startWanted);
    QAction* stop = commands.stop;
    // The pictures swap at the click, before the stop command runs, instead of waiting for
    // showBusy(false).
    connect(m_stop, &PictureButton::clicked, this, [this, stop] {
        m_stop->hide();
        m_start->show();
        stop->trigger();
    });
    // These filters see mouse moves that reach neither button; eventFilter acts on them.
    right->installEventFilter(this);
    m_picturesBackground->installEventFilter(this);
    m_pictures = right;
    return right;
}

void BatchPanel::attach(BatchEngine& engine, TaskQueue& tasks, QTreeView* list)
{
    // tick and showClock read this engine and do nothing while it is null.
    m_engine = &engine;
    new RunningTasksView(engine, tasks, list, m_convertingFile, this);
    connect(&engine, &BatchEngine::progress, this, &BatchPanel::showProgress);
    // The clock stops at the batch's end even while the progress stays on view.
    connect(&engine, &BatchEngine::batchFinished, m_clock, &QTimer::stop);
}

void BatchPanel::showBusy(bool busy, bool progressStays)
{
    // Readings reset and the clock restarts only when the progress is not yet on view; a second
    // showBusy(true) while it shows leaves both running on.
    if (busy && m_progress->isHidden()) {
        m_convertingFile->clear();
        m_elapsed->clear();
        m_remaining->clear();
        showProgress(0, 0);
        m_clock->start();
    } else if (!busy) {
        m_clock->stop();
    }
    // With progressStays, the panels keep their visibility, while Start/Stop and the clock still
    // follow busy.
    if (!progressStays) {
        m_settings->setVisible(!busy);
        m_progress->setVisible(busy);
    }
    m_start->setVisible(!busy);
    m_stop->setVisible(busy);
}

void BatchPanel::showEstimateTotal(const QString& total)
{
    // The total estimate appears only as a tooltip, on the total bar and on its percent label
    // alike.
    m_total->setToolTip(total);
    m_totalText->setToolTip(total);
}

void BatchPanel::showPaused(bool paused)
{
    // Exactly one of Pause and Resume is visible.
    m_pause->setVisible(!paused);
    m_resume->setVisible(paused);
}

void BatchPanel::tick()
{
    // The clock follows the wall clock even when ticks are late or merged.
    if (m_engine)
        showReading(m_engine->clock());
}

void BatchPanel::showClock(qint64 elapsedSeconds)
{
    // The reading is taken at the elapsed seconds given, with the total bar's present percent.
    if (m_engine)
        showReading(m_engine->clockAt(elapsedSeconds, m_total->value()));
}

void BatchPanel::showReading(const ClockReading& reading)
{
    m_elapsed->setText(SecondsToTimeText(double(reading.elapsedSeconds)));
    m_remaining->setText(SecondsToTimeText(double(reading.remainingSeconds)));
}

void BatchPanel::showProgress(int currentPercent, int totalPercent)
{
    m_current->setValue(currentPercent);
    m_total->setValue(totalPercent);
    // The labels read the values back from the bars, and a bar ignores a value outside 0 to 100;
    // so showProgress(120, 50) leaves the current bar and its label at their old percent.
    m_currentText->setText(PercentText(m_current->value()));
    m_totalText->setText(PercentText(m_total->value()));
}

QList<QWidget*> BatchPanel::focusOrder() const
{
    // Pause and Resume stand left of Stop.
    return {m_pause, m_resume, m_start, m_stop};
}

bool BatchPanel::eventFilter(QObject* watched, QEvent* event)
{
    // Each of the four picture buttons has its hover look reset, since a move over this background
    // is on none of them.
    if ((watched == m_pictures || watched == m_picturesBackground) && event->type() == QEvent::MouseMove) {
        for (PictureButton* picture : {m_start, m_stop, m_pause, m_resume})
            picture->ResetHover();
    }
    // The event always passes on and is never consumed here.
    return QFrame::eventFilter(watched, event);
}
