#pragma once

#include "core/conversion/ProbeParse.h"
#include "core/tasks/TaskRecord.h"

#include <QString>

// The task a probed file becomes: the whole source, from "00:00:00.0" to
// the duration the probe found, converted to the input's own name with
// `profileExt`, status "OK". Its seconds are those of its texts.
ltvItemData TaskFromProbe(const QString& path, const ProbeFindings& findings, const QString& profileExt);
