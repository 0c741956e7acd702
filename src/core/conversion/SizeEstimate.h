#pragma once

#include "core/conversion/QualitySearch.h"

#include <QString>
#include <QStringList>

#include <optional>

// What a task's output will weigh and how long its conversion will take,
// said before it runs.
struct TaskEstimate {
    qint64 bytes = -1;   // -1 when unknown
    double seconds = -1; // -1 when unknown
};

// The value the last of `names` gives among the switches (the encoder takes
// the last one); empty when none is given.
QString LastValueOf(const QStringList& arguments, const QStringList& names);
// A bit rate as the switches write it ("1500k", "2M", "96000") in bits per
// second; 0 for anything else.
double BitRateOf(const QString& text);
// The sound's bit rate the switches ask for: "-b:a", else 128 kbit/s (about
// what the shipped encoders take by default); 0 with "-an".
double AudioBitRate(const QStringList& arguments);

// For switches that set the picture's bit rate ("-b:v" above 0): the bit
// rates times the clip's length. nullopt when they set none (a constant
// quality, the encoder's own choice) or the length is not known.
std::optional<TaskEstimate> EstimateFromBitRates(const QStringList& arguments, double clipLength, bool hasAudio);

// For a value tried on samples: their size per second of picture over the
// clip's length, the sound at its bit rate beside it, and the time at the
// pace the samples were encoded. A sample starts with a keyframe, which the
// whole file has only every `keyframeInterval` frames: where the try knows
// those keyframes' bytes, they are counted as often as the whole file has
// them rather than once a sample (a still picture is almost all keyframe);
// the container's index of the frames is added where the try knows them.
// nullopt when the try says nothing of either (no length).
std::optional<TaskEstimate> EstimateFromTry(const QualityTry& at, double clipLength, double audioBitRate,
                                            int keyframeInterval = 250);
// The keyframe interval the switches set ("-g"), else the shipped
// encoders' default of 250 frames.
int KeyframeInterval(const QStringList& arguments);

// The log's line after a conversion: its size, and the estimate beside it.
QString SizeLine(qint64 bytes, const std::optional<TaskEstimate>& estimate);
