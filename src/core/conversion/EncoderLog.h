#pragma once

#include <QByteArray>
#include <QString>

class BatchEngine;
class TaskQueue;

// Keeps the encoder's output of every task that the engine runs in the
// task's log: a run empties the log of its task when it starts and adds each
// chunk as it is read. The engine's task numbers must be the queue's rows,
// as they are for a plan made of the queue's tasks.
void KeepEncoderLogs(BatchEngine& engine, TaskQueue& tasks);

// A log as a terminal would have shown it: lines that the encoder redrew
// in place (ended by a carriage return) show only their last state, and
// every line ends in a line feed.
QString EncoderLogText(const QByteArray& log);

// The last line of a log that holds something besides blanks: where an
// encoder that fails says why. Empty when there is none.
QString LastLogLine(const QByteArray& log);
