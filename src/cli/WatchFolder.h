#pragma once

#include "core/tasks/InputFiles.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

// Looks at a folder again and again and hands out each accepted file found
// there once it has finished arriving: a file that is still being copied
// grows or is touched, so a file is taken only when its size and its
// modification time have stayed the same for the settle time. A file is
// handed out once; one whose conversion failed is handed out again only
// after it has changed (a new copy of it has arrived and settled).
//
// A watched folder is often one that others may drop files into, and a link
// dropped there converts whatever it leads to into the output folder, a
// file that the dropper could not read included. So unless links are to be
// followed, the watch stays within its folder: a link (to a file, or with
// `recursive` to a folder) that leads out of it is passed over and told of
// once (ignored()); links that lead to places within the folder are taken
// as its other files are.
class WatchFolder final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WatchFolder)

public:
    WatchFolder(const QString& folder, const QString& inputMask, bool recursive, bool followLinks, int settleSeconds,
                QObject* parent = nullptr);

    // Looks at once, then again and again until destroyed.
    void start();

    // The file's conversion failed: it is watched again, and taken when it
    // has changed and settled.
    void failed(const QString& path);

signals:
    void settled(const FoundFile& file);
    // A link that leads out of the folder was found and passed over; told
    // once while it stays there.
    void ignored(const QString& path);

private:
    enum class State { Arriving, Taken, Failed };
    struct Seen {
        qint64 size = -1;
        QDateTime modified;
        qint64 sinceMs = 0; // when the size and time were first seen as they are
        State state = State::Arriving;
    };

    void look();
    // The accepted files of the folder that may be converted; the links that
    // lead out of it go into `outside` unless links are followed.
    QList<FoundFile> list(QStringList* outside) const;

    QString m_folder;
    QString m_inputMask;
    bool m_recursive;
    bool m_followLinks;
    qint64 m_settleMs;
    QElapsedTimer m_clock;
    QTimer m_timer;
    QHash<QString, Seen> m_seen;
    // The links out of the folder that have been told of.
    QSet<QString> m_ignored;
};
