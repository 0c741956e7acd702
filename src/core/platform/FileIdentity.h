#pragma once

#include <QHashFunctions>
#include <QString>
#include <QtGlobal>
#include <optional>

// What makes a file the same file whatever path reaches it: a symbolic link,
// a hard link, a folder named twice ("a/../a"), a bind mount. Comparing
// paths as text misses all of these, and a converter that writes over its
// own input because of one destroys the user's file.
struct FileIdentity {
    quint64 device = 0;
    quint64 file = 0;

    friend bool operator==(const FileIdentity& a, const FileIdentity& b)
    {
        return a.device == b.device && a.file == b.file;
    }
};

inline size_t qHash(const FileIdentity& identity, size_t seed = 0)
{
    return qHashMulti(seed, identity.device, identity.file);
}

// The identity of the existing file at `path` (links followed); nothing
// for a path that names no file or cannot be looked at.
std::optional<FileIdentity> IdentityOf(const QString& path);

// True when both paths name one existing file.
bool IsSameFile(const QString& first, const QString& second);
