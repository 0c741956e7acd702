#pragma once

#include <QString>
#include <QStringList>

// The items of a comma-terminated list as profiles write them: "A,B,C,"
// holds A, B and C; the text after the last comma is not an item, so "A,B"
// holds only A and a text without a comma holds nothing. Items keep their
// blanks.
QStringList SplitList(const QString& text);

// The names (without folder) of the files in `folder` whose extension, from
// the last "." of the name, equals `extension` in any letter case. Hidden
// and system files count; sub-folders do not. Sorted by name without regard
// to case. A missing or unreadable folder gives nothing.
QStringList ListProfiles(const QString& folder, const QString& extension);

// The profile name shown for a profile file: the file name without its
// extension, in whatever case it was stored.
QString ProfileNameOf(const QString& fileName);

// The file of the profile with this name: the profile folder, the name and
// ".apf"; when no such file exists but the catalogue lists the name under
// another case of the extension ("Clip.APF"), that file. A name with no
// file at all gives the ".apf" path, where a new profile would be saved.
QString ProfilePathOf(const QString& profileFolder, const QString& name);

// The catalogue of an installed program, over its shipped profile folder
// and the user's own: the shipped profiles' names as ListProfiles orders
// them, then the names of the user's profiles that the shipped folder does
// not have, in the same order. Stored preferences name a profile by its
// place here, so the shipped ones keep their places whatever the user adds.
// Equal folders count once.
QStringList ListProfileNames(const QString& shippedFolder, const QString& userFolder);

// The file of the named profile over both folders: the user's when the
// user's folder has one (a user's copy stands in for a shipped profile of
// that name), else ProfilePathOf in the shipped folder.
QString ProfilePathIn(const QString& shippedFolder, const QString& userFolder, const QString& name);

// True when the path names a profile to be read: anything but a folder or
// nothing. A missing profile is passed over without a word; one that cannot
// be read (no regular file, far too large) is read all the same, so that
// the store's refusal says why.
bool IsProfileThere(const QString& path);
