#pragma once

#include "core/tasks/InputFiles.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

// Looks at a folder again and again and hands out each accepted file found
// there once it has finished arriving: a file that is still being copied
// grows or is touched, so a file is taken only when its size and its
// modification time have stayed the same for the settle time. A file is
// handed out once; one whose conversion failed is handed out again only
// after it has changed (a new copy of it has arrived and settled).
class WatchFolder final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WatchFolder)

public:
    WatchFolder(const QString& folder, const QString& inputMask, bool recursive, int settleSeconds,
                QObject* parent = nullptr);

    // Looks at once, then again and again until destroyed.
    void start();

    // The file's conversion failed: it is watched again, and taken when it
    // has changed and settled.
    void failed(const QString& path);

signals:
    void settled(const FoundFile& file);

private:
    enum class State { Arriving, Taken, Failed };
    struct Seen {
        qint64 size = -1;
        QDateTime modified;
        qint64 sinceMs = 0; // when the size and time were first seen as they are
        State state = State::Arriving;
    };

    void look();

    QString m_folder;
    QString m_inputMask;
    bool m_recursive;
    qint64 m_settleMs;
    QElapsedTimer m_clock;
    QTimer m_timer;
    QHash<QString, Seen> m_seen;
};
