#pragma once

#include <QString>

class IniFileError;
class ProfileError;

// When a profile failed the user: while its values were being shown in the
// grids, when a batch was about to convert with it in the window, or when
// framewright-batch set it up.
enum class ProfileErrorMoment { Loading, Converting, BatchProgram };

// What the user is told about a profile that breaks its own rules, and
// about one that cannot be read, at each moment. Every message about a
// broken or unreadable profile is worded here.
QString ProfileErrorText(const ProfileError& error, ProfileErrorMoment moment);
QString ProfileErrorText(const IniFileError& error, ProfileErrorMoment moment);
