#pragma once

#include "gui/widgets/ParameterGrids.h"

#include <QString>

class QWidget;

// The file of the named profile in the user's profile folder or the
// shipped one (ProfilePathIn); empty when no name is given or its file has
// gone since the program started.
QString ExistingProfilePath(const QString& profileFolder, const QString& userProfileFolder, const QString& profileName);

// The filter of the save dialog of "Save as...".
QString ProfileSaveFilter();

// Writes the values of `grids` into the profile at `path`: the chosen
// position of each list parameter and the text of each free parameter.
// Parameters marked read-only, fixed parameters and parameters without a
// row in the grids are left as stored. A missing file is left missing.
// Throws IniFileError, with nothing written, when a value cannot be stored
// or the file cannot be written.
void SaveProfileValues(const ParameterGrids& grids, const QString& path);

// Copies `source` to `destination`, replacing a file there, with the values
// of `grids` written into the copy. The destination is replaced only once
// the whole copy is ready. Returns false, writing nothing, when the source
// is missing (silently) or when the copy cannot be made (reported to the
// user over `owner`).
bool CopyProfile(QWidget* owner, const ParameterGrids& grids, const QString& source, const QString& destination);

// Saves the values of `grids` into the named profile. Where the user's
// folder is not the shipped one (an installed program), the shipped
// profiles belong to the system: edits to one go into a copy of the same
// name in the user's folder, which then stands in for it, and no copy is
// made while the edits change nothing. Throws IniFileError as
// SaveProfileValues does; a copy that cannot be made is reported over
// `owner`.
void SaveProfileEdits(QWidget* owner, const ParameterGrids& grids, const QString& profileFolder,
                      const QString& userProfileFolder, const QString& profileName);

// "Save as...": asks for a file name, starting in the user's profile folder
// (and, for an existing file, whether to replace it) and saves a copy of
// the named profile with the values of `grids`. Every question and report
// is owned by `owner`.
void SaveProfileCopy(QWidget* owner, const ParameterGrids& grids, const QString& profileFolder,
                     const QString& userProfileFolder, const QString& profileName);
