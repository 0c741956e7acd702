#include "core/tasks/TaskRecord.h"

#include "core/tasks/TimeText.h"

namespace {

// Every field of a task, the caption first, then sub-items 0 to 9, then the
// subfolder: its
// key (in the queue file, and as the task list's role name), its text and,
// for a time text, the real kept beside it. A new field is added here.
struct FieldEntry {
    const char* key;
    QString ltvItemData::*text;
    double ltvItemData::*seconds;
};

const FieldEntry kFields[TaskFieldCount + 1] = {
    {"FileName", &ltvItemData::FileName, nullptr},
    {"Duration", &ltvItemData::Duration, &ltvItemData::DurationSec},
    {"VideoSize", &ltvItemData::VideoSize, nullptr},
    {"Status", &ltvItemData::Status, nullptr},
    {"OutputName", &ltvItemData::OutputName, nullptr},
    {"OutputExt", &ltvItemData::OutputExt, nullptr},
    {"SourceStart", &ltvItemData::SourceStart, &ltvItemData::SourceStartSec},
    {"SourceEnd", &ltvItemData::SourceEnd, &ltvItemData::SourceEndSec},
    {"ClipLength", &ltvItemData::ClipLength, &ltvItemData::ClipLengthSec},
    {"ClipStart", &ltvItemData::ClipStart, &ltvItemData::ClipStartSec},
    {"ClipEnd", &ltvItemData::ClipEnd, &ltvItemData::ClipEndSec},
    {"Subfolder", &ltvItemData::Subfolder, nullptr},
};

bool isField(int index)
{
    return index >= -1 && index < TaskFieldCount;
}

} // namespace

const char* TaskFieldKey(int index)
{
    return isField(index) ? kFields[index + 1].key : nullptr;
}

QString TaskField(const ltvItemData& rec, int index)
{
    return isField(index) ? rec.*kFields[index + 1].text : QString();
}

void SetTaskField(ltvItemData& rec, int index, const QString& text)
{
    if (!isField(index))
        return;
    const FieldEntry& field = kFields[index + 1];
    rec.*field.text = text;
    if (field.seconds)
        rec.*field.seconds = TimeTextToSeconds(text);
}

void CopyTaskFields(const ltvItemData& from, int selector, ltvItemData& to)
{
    if (selector == -2) {
        for (int index = -1; index < TaskFieldCount; ++index)
            SetTaskField(to, index, TaskField(from, index));
    } else if (isField(selector)) {
        SetTaskField(to, selector, TaskField(from, selector));
    }
}
