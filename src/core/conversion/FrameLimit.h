#pragma once

#include <QByteArray>
#include <QString>

// No video this program converts has frames wider or taller than this. A
// larger frame is a file made to exhaust the encoder's memory (a small
// picture of 12000x12000 named like a video decodes into hundreds of
// megabytes per frame), so such a file is refused before it is converted.
constexpr int MaxFrameSide = 8192;

// Why a task whose frames are `width` x `height` is not converted; empty
// when they are within MaxFrameSide.
QString FrameSizeRefusal(int width, int height);

// The refusal for a task's frame-size text as the probe found it
// (" 640x480"); empty when the size is within bounds or the text names none.
QString FrameSizeRefusalOf(const QString& videoSize);

// The refusal for the first video stream of the input that a run's output
// describes ("Stream #0:0: Video: png, rgb24(pc), 12000x12000, …"), looked
// for only in the input's description, before "Stream mapping:" or
// "Output #". Empty while that line has not arrived whole, and when the size
// is within bounds.
QString InputFrameSizeRefusal(const QByteArray& output);
