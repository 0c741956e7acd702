#pragma once

#include <QObject>

#include <memory>

// Turns the requests to stop that a console program gets from outside
// (Ctrl-C, SIGTERM from a job runner, a closed terminal) into a signal on
// the thread that created it, delivered by its event loop. While an object
// exists those requests no longer end the program by themselves: the
// program stops its encoder first, so that no half-written file and no
// encoder is left behind. One object at a time.
class StopSignals final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StopSignals)

public:
    explicit StopSignals(QObject* parent = nullptr);
    ~StopSignals() override;

signals:
    // `exitStatus` is what a shell reports for a program ended by that
    // request: 130 for Ctrl-C, 143 for SIGTERM.
    void stopRequested(int exitStatus);

private:
    struct Watch;
    std::unique_ptr<Watch> m_watch;
};
