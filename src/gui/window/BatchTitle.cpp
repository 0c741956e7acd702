/*
 * Keeps the window's title prefixed with the running batch's total percent and puts the earlier
 * title back when the batch finishes. The constructor connects three engine signals: a task start
 * and each progress report call show, and batchFinished calls restore. show saves the title only
 * while m_title is null, so every later report of the same batch prefixes that saved title and
 * never an already prefixed one.
 */
#include "gui/window/BatchTitle.h"

#include "core/conversion/BatchEngine.h"

#include <QWidget>

QString TitleWithPercent(int totalPercent, const QString& title)
{
    return QString::number(totalPercent) + QStringLiteral("% - ") + title;
}

BatchTitle::BatchTitle(BatchEngine& engine, QWidget* window, QObject* parent) : QObject(parent), m_window(window)
{
    // taskStarted carries no percent, so the engine is asked for its total at that moment.
    connect(&engine, &BatchEngine::taskStarted, this, [this, &engine] { show(engine.totalPercent()); });
    connect(&engine, &BatchEngine::progress, this, [this](int, int totalPercent) { show(totalPercent); });
    connect(&engine, &BatchEngine::batchFinished, this, &BatchTitle::restore);
}

void BatchTitle::show(int totalPercent)
{
    // m_window is a QPointer and turns null once the window is destroyed.
    if (!m_window)
        return;
    if (m_title.isNull())
        m_title = m_window->windowTitle();
    m_window->setWindowTitle(TitleWithPercent(totalPercent, m_title));
}

void BatchTitle::restore()
{
    if (m_window && !m_title.isNull())
        m_window->setWindowTitle(m_title);
    // Set to null so that the next batch reads the window's title afresh.
    m_title = QString();
}
