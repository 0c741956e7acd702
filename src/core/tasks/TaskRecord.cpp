#include "core/tasks/TaskRecord.h"

#include "core/tasks/TimeText.h"

namespace {

// The text field behind each sub-item, in row order.
QString ltvItemData::*const kTextFields[TaskSubItemCount] = {
    &ltvItemData::Duration,  &ltvItemData::VideoSize,   &ltvItemData::Status,    &ltvItemData::OutputName,
    &ltvItemData::OutputExt, &ltvItemData::SourceStart, &ltvItemData::SourceEnd, &ltvItemData::ClipLength,
    &ltvItemData::ClipStart, &ltvItemData::ClipEnd};

// The real kept beside each sub-item that holds a time text.
double ltvItemData::*const kSecondsFields[TaskSubItemCount] = {&ltvItemData::DurationSec,
                                                               nullptr,
                                                               nullptr,
                                                               nullptr,
                                                               nullptr,
                                                               &ltvItemData::SourceStartSec,
                                                               &ltvItemData::SourceEndSec,
                                                               &ltvItemData::ClipLengthSec,
                                                               &ltvItemData::ClipStartSec,
                                                               &ltvItemData::ClipEndSec};

} // namespace

QString TaskField(const ltvItemData& rec, int index)
{
    if (index == -1)
        return rec.FileName;
    return index >= 0 && index < TaskSubItemCount ? rec.*kTextFields[index] : QString();
}

void SetTaskField(ltvItemData& rec, int index, const QString& text)
{
    if (index == -1) {
        rec.FileName = text;
        return;
    }
    if (index < 0 || index >= TaskSubItemCount)
        return;
    rec.*kTextFields[index] = text;
    if (kSecondsFields[index])
        rec.*kSecondsFields[index] = TimeTextToSeconds(text);
}

void CopyTaskFields(const ltvItemData& from, int selector, ltvItemData& to)
{
    if (selector == -2) {
        for (int index = -1; index < TaskSubItemCount; ++index)
            SetTaskField(to, index, TaskField(from, index));
        to.Subfolder = from.Subfolder;
    } else if (selector >= -1 && selector < TaskSubItemCount) {
        SetTaskField(to, selector, TaskField(from, selector));
    }
}
