#pragma once

#include "gui/widgets/ParameterGrids.h"

#include <QScrollArea>

class EditedProfile;
class ParameterGroup;
class ValueListEditor;

// The column of groups beside the task list (ScrollBox1): the output group,
// which shows and edits the selected task's output name and clip, over the
// Video, Audio and Advanced groups of the profile in use. It scrolls when
// the groups are taller than the window leaves room for.
class ProfilePanel final : public QScrollArea
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProfilePanel)

public:
    explicit ProfilePanel(QWidget* parent);

    ValueListEditor* outputGrid() const;
    ParameterGrids grids() const;
    // The profile loaded, with the values the Video, Audio and Advanced
    // grids show and edit.
    EditedProfile& editedProfile() const { return *m_editedProfile; }
    // The controls that take the focus, in reading order.
    QList<QWidget*> focusOrder() const;

private:
    ParameterGroup* m_output;
    ParameterGroup* m_video;
    ParameterGroup* m_audio;
    ParameterGroup* m_advanced;
    EditedProfile* m_editedProfile;
};
