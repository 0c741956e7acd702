/*
 * Each override appends what it was asked to a public list and, where the call needs an answer,
 * takes the front of the matching queue, so answers are handed out in the order the requests come.
 * An empty queue gives a fixed answer instead: no folder, no files, no save name, and for a
 * message Ok when Ok is offered, otherwise No. Tests fill and read these lists directly, and
 * messageTexts() reduces the recorded messages to their texts.
 */
#pragma once

#include "gui/platform/Desktop.h"

#include <QList>
#include <QStringList>
#include <QUrl>

// A desktop that records every request and answers from queues the test
// fills beforehand. Installed for the lifetime of the object.
class RecordingDesktop final : public Desktop
{
public:
    struct Message {
        QWidget* owner;
        Icon icon;
        QString caption;
        QString text;
        QMessageBox::StandardButtons buttons;
    };
    struct Balloon {
        QWidget* tool;
        int icon;
        QString title;
        QString text;
    };

    RecordingDesktop() { Desktop::setCurrent(this); }
    // This sets the current desktop to null rather than restoring one that was installed before
    // this object.
    ~RecordingDesktop() override { Desktop::setCurrent(nullptr); }

    QMessageBox::StandardButton message(QWidget* owner, Icon icon, const QString& caption, const QString& text,
                                        QMessageBox::StandardButtons buttons) override
    {
        messages.append({owner, icon, caption, text, buttons});
        if (!nextAnswers.isEmpty())
            return nextAnswers.takeFirst();
        // With nothing queued, a box offering Ok is answered Ok, and any other set of buttons gets
        // No, even when No is not among them.
        return buttons.testFlag(QMessageBox::Ok) ? QMessageBox::Ok : QMessageBox::No;
    }
    bool openUrl(const QUrl& url) override
    {
        opened.append(url);
        return canOpen;
    }
    bool browseForFolder(QWidget*, const QString& title, QString* folder) override
    {
        folderTitles.append(title);
        // An empty queue answers as a cancelled dialog; a queued empty string is written into
        // *folder and still reported as false.
        if (nextFolders.isEmpty())
            return false;
        *folder = nextFolders.takeFirst();
        return !folder->isEmpty();
    }
    QStringList openFileNames(QWidget*, const QString& filter) override
    {
        openFilters.append(filter);
        // Each queued entry is the whole selection of one dialog, so an entry of several files
        // comes back from a single pick.
        return nextOpenFiles.isEmpty() ? QStringList() : nextOpenFiles.takeFirst();
    }
    QString saveFileName(QWidget*, const QString& filter, const QString& defaultSuffix, const QString& folder) override
    {
        // Filter and suffix are kept as one string joined by " | ", so a filter "Videos (*.avi)"
        // with suffix "avi" is recorded as "Videos (*.avi) | avi".
        saveFilters.append(filter + QStringLiteral(" | ") + defaultSuffix);
        saveFolders.append(folder);
        return nextSaveNames.isEmpty() ? QString() : nextSaveNames.takeFirst();
    }
    void balloonTip(QWidget* tool, int icon, const QString& title, const QString& text) override
    {
        balloons.append({tool, icon, title, text});
    }
    // Only counts the request; nothing is switched off.
    void powerOff() override { ++powerOffs; }

    QStringList messageTexts() const
    {
        QStringList texts;
        for (const Message& m : messages)
            texts.append(m.text);
        return texts;
    }

    QList<Message> messages;
    // Consumed from the front by message(), one per box shown.
    QList<QMessageBox::StandardButton> nextAnswers;
    QList<QUrl> opened;
    // What every "open" answers: false plays a desktop with no browser or
    // file manager set up.
    bool canOpen = true;
    QStringList folderTitles;
    QStringList nextFolders;
    QStringList openFilters;
    QList<QStringList> nextOpenFiles;
    QStringList saveFilters;
    QStringList saveFolders; // the folder each save dialog opened in
    QStringList nextSaveNames;
    QList<Balloon> balloons;
    int powerOffs = 0;
};
