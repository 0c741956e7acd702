/*
 * Words the user-facing message for a profile that breaks its own rules (ProfileError) or cannot
 * be read (IniFileError), chosen by the moment it failed. The loading message puts the problem
 * after "because"; the converting and batch messages give it a sentence of its own through
 * AsSentence. Only the converting messages add that no file was converted.
 */
#include "core/profiles/ProfileErrorText.h"

#include "core/profiles/ProfileError.h"
#include "core/storage/TNewInifile.h"

#include <QDir>

namespace {

// A problem worded to follow "because" ("its value … is not …") as a
// sentence of its own, for the messages that give it one.
QString AsSentence(const QString& problem)
{
    if (problem.isEmpty())
        return problem;
    // Capitalises the first character and ends with a full stop, e.g. "its value list is short"
    // becomes "Its value list is short.".
    QString sentence = problem.at(0).toUpper() + problem.mid(1);
    if (!sentence.endsWith(u'.'))
        sentence += u'.';
    return sentence;
}

} // namespace

QString ProfileErrorText(const ProfileError& error, ProfileErrorMoment moment)
{
    const QString path = QDir::toNativeSeparators(error.profilePath());
    switch (moment) {
    case ProfileErrorMoment::Loading:
        return QStringLiteral("The profile \"%1\" is damaged: its parameter \"%2\" cannot be used because %3.")
            .arg(path, error.parameter(), error.problem());
    case ProfileErrorMoment::Converting:
        return QStringLiteral("The profile \"%1\" cannot be used: its parameter \"%2\" is broken.\n%3\n"
                              "No file was converted.")
            .arg(path, error.parameter(), AsSentence(error.problem()));
    // BatchProgram leaves the switch and takes the one-line message below, where Converting uses
    // line breaks.
    case ProfileErrorMoment::BatchProgram:
        break;
    }
    return QStringLiteral("The profile \"%1\" cannot be used: its parameter \"%2\" is broken. %3")
        .arg(path, error.parameter(), AsSentence(error.problem()));
}

QString ProfileErrorText(const IniFileError& error, ProfileErrorMoment moment)
{
    const QString path = QDir::toNativeSeparators(error.path());
    switch (moment) {
    case ProfileErrorMoment::Loading:
        // While loading, the store's reason is shown alone, without the path.
        return error.reason();
    case ProfileErrorMoment::Converting:
        return QStringLiteral("The profile \"%1\" cannot be used: %2\nNo file was converted.")
            .arg(path, error.reason());
    case ProfileErrorMoment::BatchProgram:
        break;
    }
    return QStringLiteral("\"%1\" cannot be read: %2").arg(path, error.reason());
}
