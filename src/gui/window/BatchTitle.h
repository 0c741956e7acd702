#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class BatchEngine;
class QWidget;

// The title with the batch's total percent in front ("42% - Framewright").
QString TitleWithPercent(int totalPercent, const QString& title);

// Puts the total progress of a running batch into the window's title, so
// that it shows on the task bar while the window is hidden behind others;
// the title goes back to what it was when the batch ends.
class BatchTitle final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BatchTitle)

public:
    BatchTitle(BatchEngine& engine, QWidget* window, QObject* parent);

private:
    void show(int totalPercent);
    void restore();

    QPointer<QWidget> m_window;
    // The title before the batch; null while no batch shows in it.
    QString m_title;
};
