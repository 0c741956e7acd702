#pragma once

#include <QString>

// What a name in a folder holds. Writing through a name that holds a
// device, a pipe or a link to one can destroy a disk or hang forever, and
// reading such a name as a video never ends; so a name is looked at for
// what it is before anything is read from it or written to it.
enum class FileKind {
    Nothing,           // no entry at all, not even a link that leads nowhere
    RegularFile,       // a regular file
    LinkToRegularFile, // a symbolic link that leads (perhaps through others) to one
    Other,             // a folder, a device, a pipe, a socket, a link to one of those or to nothing
};

// Looks at the entry itself, without following a link at the name.
FileKind KindOfFileAt(const QString& path);

// True for a regular file, also when reached through links; false for
// anything else and for a path that names nothing.
bool IsRegularFile(const QString& path);
