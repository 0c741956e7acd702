#include "gui/dialogs/ProfileReport.h"

#include "core/profiles/ProfileError.h"
#include "core/storage/TNewInifile.h"
#include "gui/platform/Desktop.h"

#include <QDir>

void ReportProfileError(QWidget* owner, const ProfileError& error)
{
    Desktop::current().message(
        owner, Desktop::Icon::Warning, QStringLiteral("Profile"),
        QStringLiteral("The profile \"%1\" is damaged: its parameter \"%2\" cannot be used because %3.")
            .arg(QDir::toNativeSeparators(error.profilePath()), error.parameter(), error.problem()),
        QMessageBox::Ok);
}

void ReportUnreadableProfile(QWidget* owner, const IniFileError& error)
{
    ShowInformation(owner, QStringLiteral("Profile"), error.reason());
}
