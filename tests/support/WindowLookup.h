#pragma once

#include "core/tasks/TaskQueue.h"
#include "gui/dialogs/TAboutForm.h"
#include "gui/dialogs/TLogForm.h"
#include "gui/dialogs/TSettingForm.h"
#include "gui/dialogs/TSizeForm.h"
#include "gui/preview/PreviewPlayer.h"
#include "gui/widgets/GroupHeader.h"
#include "gui/widgets/PictureButton.h"
#include "gui/widgets/ValueListEditor.h"
#include "gui/window/BatchDriver.h"
#include "gui/window/TMainForm.h"
#include "gui/window/TaskAddQueue.h"

// The kinds of the window's widgets, which a lookup names.
#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLatin1StringView>
#include <QLineEdit>
#include <QMediaPlayer>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVideoWidget>
#include <QWidget>

// Finds the main window's widgets and commands by their object names, as a
// user's tools would: tests, benchmarks and tools reach the window so. A
// namesake in one of the window's dialogs is passed over.
class WindowLookup
{
public:
    WindowLookup() = default;
    explicit WindowLookup(const QWidget& window) : m_window(&window) {}

    // The object of type T named `name`; null when none of the window's own bears it.
    template <typename T> T* named(const char* name) const
    {
        if (!m_window)
            return nullptr;
        for (T* found : m_window->findChildren<T*>(QLatin1StringView(name))) {
            if (!inOtherWindow(found))
                return found;
        }
        return nullptr;
    }

private:
    // The dialogs are windows of their own under the main window, and some
    // of their widgets share a name with one of the main window's.
    bool inOtherWindow(const QObject* object) const
    {
        for (const QObject* owner = object->parent(); owner && owner != m_window; owner = owner->parent()) {
            const auto* widget = qobject_cast<const QWidget*>(owner);
            if (widget && widget->isWindow() && !qobject_cast<const QMenu*>(widget))
                return true;
        }
        return false;
    }

    const QWidget* m_window = nullptr;
};
