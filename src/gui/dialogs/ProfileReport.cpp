/*
 * Shows a failure to load a profile in the loading wording of ProfileErrorText: a profile error
 * becomes a warning box with OK, and an unreadable profile file becomes an information message.
 */
#include "gui/dialogs/ProfileReport.h"

#include "core/profiles/ProfileError.h"
#include "core/profiles/ProfileErrorText.h"
#include "core/storage/TNewInifile.h"
#include "gui/platform/Desktop.h"

void ReportProfileError(QWidget* owner, const ProfileError& error)
{
    Desktop::current().message(owner, Desktop::Icon::Warning, QStringLiteral("Profile"),
                               ProfileErrorText(error, ProfileErrorMoment::Loading), QMessageBox::Ok);
}

void ReportUnreadableProfile(QWidget* owner, const IniFileError& error)
{
    ShowInformation(owner, QStringLiteral("Profile"), ProfileErrorText(error, ProfileErrorMoment::Loading));
}
