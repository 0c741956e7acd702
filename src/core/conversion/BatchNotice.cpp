/*
 * Builds the title and body of the notice shown when a batch ends: the title from how the batch
 * ended, the body from the counts and the elapsed time as SecondsToTimeText writes it.
 */
#include "core/conversion/BatchNotice.h"

#include "core/tasks/TimeText.h"

BatchNotice MakeBatchNotice(BatchEnd end, int taskCount, int convertedCount, int failedCount, qint64 elapsedSeconds)
{
    BatchNotice notice;
    switch (end) {
    case BatchEnd::Completed:
        notice.summary = QStringLiteral("Conversion finished");
        break;
    case BatchEnd::Stopped:
        notice.summary = QStringLiteral("Conversion stopped");
        break;
    case BatchEnd::LaunchFailed:
        notice.summary = QStringLiteral("The encoder could not be run");
        break;
    }
    const QString took = SecondsToTimeText(double(elapsedSeconds));
    // Any failure takes over the whole body: 2 failures of 12 read "2 of 12 failed in …", with no
    // converted count.
    if (failedCount > 0) {
        notice.body = QStringLiteral("%1 of %2 failed in %3").arg(failedCount).arg(taskCount).arg(took);
    } else {
        // The noun follows taskCount, not convertedCount, so 1 of 1 reads "file" and 3 of 12 read
        // "files".
        notice.body = QStringLiteral("%1 of %2 %3 converted in %4")
                          .arg(convertedCount)
                          .arg(taskCount)
                          .arg(taskCount == 1 ? QStringLiteral("file") : QStringLiteral("files"), took);
    }
    return notice;
}
