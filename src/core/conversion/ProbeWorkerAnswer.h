#pragma once

#include "core/conversion/ProbeParse.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The program's side of the adapter's probe worker ("wmaspi.dll
// --probe-worker", encoder/ProbeWorker.h): paths go in, each ended by a
// zero byte, and for each an answer of lines comes back in the same order,
// the last one "done …". The words of a line are a keyword or KEY=VALUE
// with the value percent-escaped.

// The first words of the worker's greeting; an adapter whose file holds
// them has a worker.
inline constexpr char ProbeWorkerGreeting[] = "wmaspi-probe-worker 1";
inline constexpr char ProbeWorkerOption[] = "--probe-worker";

struct ProbeWorkerAnswer {
    enum class Outcome {
        Ok,
        // No reader takes the file, or it could not be opened or read.
        Unreadable,
        // Its reader is not among the allowed ones: ffmpeg says why.
        UnknownKind,
    };
    Outcome outcome = Outcome::Unreadable;
    // What the probe reads, as ffmpeg's `-i` probe gives it, with every
    // stream's facts from the worker's own lines.
    ProbeFindings findings;
};

// True for the line that closes an answer.
bool IsProbeWorkerAnswerEnd(const QByteArray& line);

// Reads one answer, its lines without their line ends, the "done" line
// last, for the file at `path`.
ProbeWorkerAnswer ParseProbeWorkerAnswer(const QList<QByteArray>& lines, const QString& path);
