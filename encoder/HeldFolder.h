#pragma once

#include <string>

// Folders opened once and then used by their descriptor. A folder that is
// looked up by its path again for every step can be swapped for a link to
// another folder between two steps (a shared output folder, a subfolder
// made for a converted tree), and what was meant for it would land there.
// So an output's folder is opened once, without following a link in any
// part of its path, and the unfinished file is made, renamed and removed
// relative to that descriptor.
namespace wmaspi {

// Opens the folder `path` names ("" is the working folder), for use as the
// base of the *at calls, without following a link anywhere on the way: a
// link as any part of the path fails with ELOOP. Uses openat2 with
// RESOLVE_NO_SYMLINKS where the kernel has it, else opens the path part by
// part with O_NOFOLLOW. Returns the descriptor (close-on-exec), or -1 with
// errno set.
int OpenFolderWithoutLinks(const std::string& path);

// Makes the folders of `relative` ("a/b", separated by '/') inside the
// folder open as `base`, one part after the other, each made unless it is
// there and then opened without following a link: a part that is a link
// fails with ELOOP, one that is no folder with ENOTDIR. Returns the
// innermost folder's descriptor (close-on-exec), or -1 with errno set.
int MakeFoldersWithoutLinks(int base, const std::string& relative);

// True when the folder open as `held` is still the one `path` leads to,
// without a link on the way.
bool PathStillLeadsTo(const std::string& path, int held);

// The part of `path` up to and with its last '/', and the rest.
std::string FolderPartOf(const std::string& path);
std::string NamePartOf(const std::string& path);

} // namespace wmaspi
