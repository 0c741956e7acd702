#include "cli/WatchFolder.h"

#include "core/platform/PathRules.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace {

// True when the file system puts `path` at `root` or inside it, links
// followed; `root` is a canonical path. A path that leads nowhere is not.
bool LiesWithin(const QString& path, const QString& root)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return !canonical.isEmpty() && (canonical == root || canonical.startsWith(AppendSeparator(root)));
}

} // namespace

WatchFolder::WatchFolder(const QString& folder, const QString& inputMask, bool recursive, bool followLinks,
                         int settleSeconds, QObject* parent)
    : QObject(parent), m_folder(folder), m_inputMask(inputMask), m_recursive(recursive), m_followLinks(followLinks),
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

QList<FoundFile> WatchFolder::list(QStringList* outside) const
{
    QList<FoundFile> files;
    if (m_followLinks) {
        if (m_recursive)
            return AcceptedFilesInTree(m_folder, m_inputMask);
        for (const QString& path : AcceptedFilesIn(m_folder, m_inputMask))
            files.append({path, QString()});
        return files;
    }
    // As AcceptedFilesInTree reads a tree, but a link to a folder outside is
    // not entered, and its files are never looked at.
    const QString root = QFileInfo(m_folder).canonicalFilePath();
    if (root.isEmpty())
        return files;
    QSet<QString> visited;
    QList<FoundFile> pending{{m_folder, QString()}};
    while (!pending.isEmpty()) {
        const FoundFile current = pending.takeLast();
        const QString canonical = QFileInfo(current.path).canonicalFilePath();
        if (canonical.isEmpty() || visited.contains(canonical))
            continue;
        visited.insert(canonical);
        for (const QString& file : AcceptedFilesIn(current.path, m_inputMask)) {
            if (LiesWithin(file, root))
                files.append({file, current.subfolder});
            else
                outside->append(file);
        }
        if (!m_recursive)
            break;
        const QStringList names =
            QDir(current.path).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
        const QString prefix = AppendSeparator(current.path);
        QList<FoundFile> within;
        for (const QString& name : names) {
            const QString path = prefix + name;
            if (LiesWithin(path, root))
                within.append({path, current.subfolder.isEmpty() ? name : current.subfolder + u'/' + name});
            else
                outside->append(path);
        }
        // The next folder to read goes last.
        std::reverse(within.begin(), within.end());
        pending += within;
    }
    return files;
}

void WatchFolder::look()
{
    const qint64 now = m_clock.elapsed();
    QStringList outside;
    const QList<FoundFile> files = list(&outside);

    // Each link out is told of once while it is there; one that goes away
    // and comes back is told of again.
    QSet<QString> stillOutside;
    QStringList newlyOutside;
    for (const QString& path : std::as_const(outside)) {
        stillOutside.insert(path);
        if (!m_ignored.contains(path))
            newlyOutside << path;
    }
    m_ignored = stillOutside;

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
    for (const QString& path : std::as_const(newlyOutside))
        emit ignored(path);
    for (const FoundFile& file : std::as_const(taken))
        emit settled(file);
}
