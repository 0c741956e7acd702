#pragma once

#include "core/conversion/ProbeParse.h"

#include <QString>
#include <QStringList>

// What the conversion of one file does beyond the profile's own switches so
// that its output looks, sounds and plays like its input, and the lines that
// tell the user about it.
struct ConversionChoices {
    // The encoder's switches for this file: the profile's (and the clip's)
    // with the stream mapping and the filters added.
    QStringList arguments;
    // One line per decision, in the order the task's log shows them.
    QStringList decisions;
};

// Decides, from what the probe learned of the input and from the switches
// the profile gives (`options`, as SplitCommandLine cut them) for an output
// of type `profileExt` (".mp4"), which of the input's streams go into the
// output and how:
// - the first picture (a moving one before a cover), every sound track in
//   order with its language, title and default flag (one track, the default,
//   for an output that holds only one), and the text subtitles in the
//   format of the container, where it holds text; "-vn", "-an" and "-sn"
//   still drop their kind;
// - the audio of an AVI output is padded at its start, so that audio that
//   starts after the picture stays where it was (AVI holds no start times);
// - frames keep their own times in containers that carry them, and a
//   variable rate is made constant at the source's highest one where the
//   container cannot, unless the profile sets a rate;
// - HDR input (PQ or HLG) is tone-mapped to BT.709 for an 8-bit output and
//   kept as 10-bit HDR with its colour tags by an H.265 output;
// - the file's metadata, creation date included, is kept.
// Filters join the profile's own chain. Facts without any stream (the probe
// failed or said nothing) leave the switches as they are.
ConversionChoices ChooseConversion(const ProbeFacts& facts, const QStringList& options, const QString& profileExt);

// Whether the choices for an output of `profileExt` made with `options`
// depend on what the input holds. An output without a picture that holds one
// sound track does not: ffmpeg's own pick is the track it would get (the
// default one, else the one with the most channels), and the file's
// metadata goes with it. Its input is then not probed before it converts: a
// probe is a start of ffmpeg, which costs as much as converting a short
// clip to MP3.
bool ChoicesNeedProbe(const QStringList& options, const QString& profileExt);

// The choices for an output that needs no probe: the profile's switches as
// they are, and the line that tells which sound track is kept.
ConversionChoices ChooseWithoutProbe(const QStringList& options);
