#pragma once

#include "core/conversion/BatchEngine.h"

#include <QString>

// What the desktop is told when a batch has ended while the user was busy
// elsewhere: a title, and the counts with the time the batch took.
struct BatchNotice {
    QString summary;
    QString body;
};

// "12 of 12 files converted in 00:03:25" when none failed, "2 of 12 failed
// in …" when some did; a stopped batch and an encoder that could not be run
// say so in the title.
BatchNotice MakeBatchNotice(BatchEnd end, int taskCount, int convertedCount, int failedCount, qint64 elapsedSeconds);
