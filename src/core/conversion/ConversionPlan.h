#pragma once

#include "core/conversion/ProbeParse.h"
#include "core/tasks/TaskRecord.h"

#include <QString>
#include <QStringList>

#include <optional>

// What a batch does with one file.
enum class PlanAction {
    Copy,      // every track copied as it is into the profile's container
    AudioOnly, // the picture copied, the sound converted
    Convert,   // converted as the profile says
    Skip,      // its finished output is there already
};

// "copy", "audio-only", "convert", "skip": as framewright-batch names them.
QString PlanActionName(PlanAction action);
// "Copy", "Audio only", "Convert", "Skip": as the window shows them.
QString PlanActionText(PlanAction action);

// The preferences a plan follows.
struct PlanPreferences {
    // Streams that already are what the profile would make are copied, not
    // encoded again. Off, every file converts as it always did.
    bool copyWhenFits = false;
    // A clip that starts inside the file is converted, so that it starts on
    // the very frame asked for; off, a copy starts at the keyframe at or
    // before it.
    bool exactClipCuts = true;
    // A file whose finished output is there is passed over.
    bool skipConverted = false;
};

// The plan for one file and why, in one line that the window's tooltip,
// the task's log and framewright-batch show as it stands, such as
// "Copy: H.264 1280x720 and AAC already fit the profile".
struct TaskPlan {
    PlanAction action = PlanAction::Convert;
    QString reason;
    // A copy of a clip that starts inside the file: the cut falls on the
    // keyframe at or before the start.
    bool keyframeCut = false;
};

// Decides what a batch does with the file that `facts` describe (what its
// probe found), for the task `task` (its clip), given the profile's
// switches `options` (as SplitCommandLine cut them) for an output of type
// `profileExt`. `alreadyConverted` says the task's finished output is there
// already.
//
// The profile's wishes are read from its switches: what BuildOptionString
// made of the rows the user chose. A row at "Original" or "Auto" adds no
// switch and asks for nothing. A stream fits when it has the profile's
// codec and meets what the profile sets: its size (as shown, after any
// rotation), frame rate (a constant one), bit rate (at most the one asked
// for, give or take 5 %, which an encoder overshoots its own target by),
// aspect, pixel format, sample rate and channels; filters fit only where
// they would leave the picture as it is (an even size, "Auto" deinterlace
// on a progressive picture). Switches that only tune an encoder (its speed,
// its keyframe interval, a quality level) ask nothing of a copy.
//
// - Copy: the picture and every sound track fit, and the container holds
//   every track of the input as it is (its codec, a subtitle format, a
//   rotation), since a copy keeps them all.
// - Audio only: the picture fits and the sound does not.
// - Convert: anything else, and always while `copyWhenFits` is off.
// - Skip: `skipConverted` is on and the output is already converted.
// A clip that starts inside the file keeps Copy and Audio only only without
// exact cuts: the copy then starts at the keyframe at or before the start.
TaskPlan PlanTask(const ProbeFacts& facts, const ltvItemData& task, const QStringList& options,
                  const QString& profileExt, const PlanPreferences& preferences, bool alreadyConverted);

// The switches (after "-i") that carry the plan out; ChooseConversion's for
// a conversion. Copy: every track with "-c copy", the file's metadata and
// the profile's container switches ("-movflags", "-tag:v"). Audio only: the
// profile's sound switches and choices, with the picture copied.
QStringList PlanSwitches(const TaskPlan& plan, const ProbeFacts& facts, const QStringList& options,
                         const QString& profileExt, QStringList* decisions = nullptr);

// How many tracks the output made with `switches` holds: one per "-map",
// or every track of the input with "-map 0".
int ExpectedTrackCount(const QStringList& switches, const ProbeFacts& facts);

// The size the output will be, where it can be told before: for Copy the
// input's size (`inputBytes`, negative when not known); for a conversion the
// bit rates the profile asks for times the length converted, where the
// profile sets one for every kind of track it makes (Audio only takes the
// picture's own bit rate). None otherwise.
std::optional<qint64> EstimatedBytes(const TaskPlan& plan, const ProbeFacts& facts, const ltvItemData& task,
                                     const QStringList& options, const QString& profileExt, qint64 inputBytes);

// What the run of a copy says of the file it wrote: the tracks of its
// "Output #0" (in `head`, the start of the run's output) and, as its length,
// the last progress time (in `tail`, the end of it).
ProbeFacts CopiedOutputFacts(const QByteArray& head, const QByteArray& tail);

// Why the output of a copy is not what it should be (not a regular file, a
// length more than 0.1 s from `expectedSeconds` (more only by `slackSeconds`
// for a cut at a keyframe), fewer tracks than `expectedTracks`); empty when
// it is.
QString CopiedOutputProblem(bool regularFile, const ProbeFacts& output, double expectedSeconds, double slackSeconds,
                            int expectedTracks);
