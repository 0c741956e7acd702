#include "cli/WatchFolder.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>

WatchFolder::WatchFolder(const QString& folder, const QString& inputMask, bool recursive, int settleSeconds,
                         QObject* parent)
    : QObject(parent), m_folder(folder), m_inputMask(inputMask), m_recursive(recursive),
      m_settleMs(qint64(settleSeconds) * 1000)
{
    // Often enough that a file is taken soon after it settles, seldom
    // enough that a large tree is not listed over and over for nothing.
    m_timer.setInterval(int(std::clamp<qint64>(m_settleMs / 4, 100, 1000)));
    connect(&m_timer, &QTimer::timeout, this, &WatchFolder::look);
}

void WatchFolder::start()
{
    m_clock.start();
    m_timer.start();
    look();
}

void WatchFolder::failed(const QString& path)
{
    const auto seen = m_seen.find(path);
    if (seen != m_seen.end())
        seen->state = State::Failed;
}

void WatchFolder::look()
{
    const qint64 now = m_clock.elapsed();
    QList<FoundFile> files;
    if (m_recursive) {
        files = AcceptedFilesInTree(m_folder, m_inputMask);
    } else {
        for (const QString& path : AcceptedFilesIn(m_folder, m_inputMask))
            files.append({path, QString()});
    }

    QSet<QString> present;
    QList<FoundFile> taken;
    for (const FoundFile& file : std::as_const(files)) {
        present.insert(file.path);
        const QFileInfo info(file.path);
        const qint64 size = info.size();
        const QDateTime modified = info.lastModified();
        auto seen = m_seen.find(file.path);
        if (seen == m_seen.end()) {
            seen = m_seen.insert(file.path, {size, modified, now, State::Arriving});
        } else if (seen->size != size || seen->modified != modified) {
            // Changed: a taken file stays taken, a failed one may be tried
            // again once its new content has settled.
            seen->size = size;
            seen->modified = modified;
            seen->sinceMs = now;
            if (seen->state == State::Failed)
                seen->state = State::Arriving;
        }
        if (seen->state == State::Arriving && now - seen->sinceMs >= m_settleMs) {
            seen->state = State::Taken;
            taken.append(file);
        }
    }
    // A file that went away before it settled starts afresh if it comes
    // back; a taken one is never taken twice.
    for (auto seen = m_seen.begin(); seen != m_seen.end();) {
        if (seen->state != State::Taken && !present.contains(seen.key()))
            seen = m_seen.erase(seen);
        else
            ++seen;
    }
    for (const FoundFile& file : std::as_const(taken))
        emit settled(file);
}
