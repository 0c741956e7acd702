#pragma once

#include <QString>

// One task of the queue. The texts are the row of the task list (caption,
// then sub-items 0 to 9); the reals are the seconds of the time texts,
// computed whenever a text is set through SetTaskField and never written
// back. A real is -1 when its text is not a well-formed time text.
struct ltvItemData {
    QString FileName;    // caption: the input file as it was added
    QString Duration;    // sub-item 0
    QString VideoSize;   // sub-item 1
    QString Status;      // sub-item 2
    QString OutputName;  // sub-item 3
    QString OutputExt;   // sub-item 4
    QString SourceStart; // sub-item 5
    QString SourceEnd;   // sub-item 6
    QString ClipLength;  // sub-item 7
    QString ClipStart;   // sub-item 8
    QString ClipEnd;     // sub-item 9
    double DurationSec = -1;
    double SourceStartSec = -1;
    double SourceEndSec = -1;
    double ClipLengthSec = -1;
    double ClipStartSec = -1;
    double ClipEndSec = -1;
    // Not a text of the row: the folder, relative to the output folder,
    // that the output goes into ("a/b"), so that a converted tree keeps its
    // shape. Empty for the output folder itself. Field TaskSubfolderField.
    QString Subfolder;
};

constexpr int TaskSubItemCount = 10;
// The field after the sub-items: the task's subfolder, which no column of
// the list shows.
constexpr int TaskSubfolderField = TaskSubItemCount;
// Fields -1 to TaskFieldCount - 1: the caption, the sub-items, the subfolder.
constexpr int TaskFieldCount = TaskSubItemCount + 1;

// The key of field `index` (-1 the caption, 0 to 9 the sub-items,
// TaskSubfolderField the subfolder), as the queue file and the task list's
// roles name it; null for any other index.
const char* TaskFieldKey(int index);
// The text of field `index` (-1 to TaskFieldCount - 1).
QString TaskField(const ltvItemData& rec, int index);
// Sets the text of field `index` and, for a time text, its seconds.
void SetTaskField(ltvItemData& rec, int index, const QString& text);

// Copies what `selector` covers from `from` into `to`: -2 the whole record,
// -1 the caption only, 0 to TaskFieldCount - 1 the one field of that number
// (with its seconds); any other selector copies nothing.
void CopyTaskFields(const ltvItemData& from, int selector, ltvItemData& to);
