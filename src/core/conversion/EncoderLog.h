#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class BatchEngine;
class TaskQueue;

// Keeps the encoder's output of every task that the engine runs in the
// task's log: a run empties the log of its task when it starts, puts its
// command line at the top (EncoderLogHeader) and adds each chunk as it is
// read. The engine's task numbers must be the queue's rows,
// as they are for a plan made of the queue's tasks.
void KeepEncoderLogs(BatchEngine& engine, TaskQueue& tasks);

// The first lines of a task's log: the command line the encoder ran with,
// shell-quoted so that it can be pasted into a terminal and run again, then
// an empty line; and when anything was decided for the input, the title
// "Conversion decisions:", one indented line per decision and an empty line.
QByteArray EncoderLogHeader(const QString& program, const QStringList& arguments, const QStringList& decisions = {});

// A log as a terminal would have shown it: lines that the encoder redrew
// in place (ended by a carriage return) show only their last state, and
// every line ends in a line feed.
QString EncoderLogText(const QByteArray& log);

// Why a run failed, as its log says: the last line that states an error
// ("…: No space left on device", "Unknown encoder …", the adapter's own
// "wmaspi: …" verdicts), passing over progress lines, the statistics at the
// end, the closing "Conversion failed!" and the adapter's opening line about
// the confinement. When no line states an error, the last line that is none
// of those, then "Conversion failed!" itself; empty for a log without text.
// The command line at the top of a log, and the decisions under it, are
// never the reason. The line is
// given as the user reads it: without the adapter's "wmaspi: " marker, and
// with the output's name where it names the hidden file written in its
// place (".clip.partial-4242.mp4" reads "clip.mp4").
QString FailureReason(const QByteArray& log);
