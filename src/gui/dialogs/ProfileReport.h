#pragma once

class IniFileError;
class ProfileError;
class QWidget;

// How the windows tell the user about a profile they cannot show: one
// wording wherever a profile is loaded into grids.
void ReportProfileError(QWidget* owner, const ProfileError& error);
void ReportUnreadableProfile(QWidget* owner, const IniFileError& error);
