#include "gui/dialogs/ProfileEditing.h"

#include "core/profiles/ParameterNumbers.h"
#include "core/profiles/ProfileCatalogue.h"
#include "core/storage/TNewInifile.h"
#include "core/tasks/MediaNames.h"
#include "gui/platform/Desktop.h"
#include "gui/widgets/ValueListEditor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

namespace {

// Position of the first caption equal to the shown text in any letter
// case; -1 when the text is none of them.
int captionPosition(const QStringList& captions, const QString& shown)
{
    for (int i = 0; i < captions.size(); ++i) {
        if (captions.at(i).compare(shown, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void reportCopyFailure(QWidget* owner, const QString& destination, const QString& reason)
{
    Desktop::current().message(owner, Desktop::Icon::Warning, QStringLiteral("Save as"),
                               QStringLiteral("The profile could not be saved as \"%1\": %2\nNothing was written.")
                                   .arg(QDir::toNativeSeparators(destination), reason),
                               QMessageBox::Ok);
}

// Puts `bytes` at `path` in one step: the file there is replaced only when
// everything was written.
bool replaceFile(const QString& path, const QByteArray& bytes, QString* reason)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    *reason = file.errorString();
    file.cancelWriting();
    return false;
}

} // namespace

QString ExistingProfilePath(const QString& profileFolder, const QString& userProfileFolder, const QString& profileName)
{
    if (profileName.isEmpty())
        return {};
    const QString path = ProfilePathIn(profileFolder, userProfileFolder, profileName);
    return QFileInfo(path).isFile() ? path : QString();
}

QString ProfileSaveFilter()
{
    return QStringLiteral("Profiles (*.apf)|*.apf");
}

void SaveProfileValues(const ParameterGrids& grids, const QString& path)
{
    if (!QFileInfo(path).isFile())
        return;
    TNewInifile ini(path);
    const QString main = QStringLiteral("Main");
    const int count = ini.ReadInteger(main, QStringLiteral("Para"), 0);
    // A parameter without a valid grid number stays in the grid of the
    // parameter before it, as it did when the grids were filled.
    const ValueListEditor* grid = grids.video;
    for (const int k : ParameterNumbers(ini, count)) {
        const QString name = ini.ReadString(main, QString::number(k), QString());
        const int gridNumber = ini.ReadInteger(name, QStringLiteral("Sort"), -1);
        if (ini.ReadBool(name, QStringLiteral("ReadOnly"), false))
            continue;
        const bool isList = ini.ReadBool(name, QStringLiteral("List"), true);
        if (const ValueListEditor* chosen = grids.grid(gridNumber))
            grid = chosen;
        // A parameter the grids do not show (a load that stopped early) has
        // no edited value; writing one would wipe what is stored.
        const int row = grid->FindRow(name);
        if (row < 0)
            continue;
        const QString shown = grid->Value(row);
        if (isList) {
            const int position = captionPosition(grid->PickList(row), shown);
            // A number typed in place of the choices has no place in the
            // list: the profile keeps the choice it had.
            if (position < 0 && grid->IsTyped(row))
                continue;
            ini.WriteInteger(name, QStringLiteral("Index"), position);
        } else {
            // A "[" would end the parameter's section for every later read.
            if (shown.contains(u'['))
                throw IniFileError(path, QStringLiteral("The value \"%1\" of \"%2\" contains \"[\", which a "
                                                        "profile cannot hold.")
                                             .arg(shown, name));
            ini.WriteString(name, QStringLiteral("Caption"), shown);
            ini.WriteString(name, QStringLiteral("Value"), shown);
        }
    }
    ini.Free();
}

namespace {

// The bytes of `source` with the values of `grids` written in, made in a
// staged copy so that a value that cannot be stored touches no real file.
// False, with the reason, when that fails.
bool editedCopy(const ParameterGrids& grids, const QByteArray& original, QByteArray* edited, QString* reason)
{
    QTemporaryFile staging;
    if (!staging.open() || staging.write(original) != original.size() || !staging.flush()) {
        *reason = staging.errorString();
        return false;
    }
    staging.close();
    try {
        SaveProfileValues(grids, staging.fileName());
    } catch (const IniFileError& error) {
        *reason = error.reason();
        return false;
    }
    QFile staged(staging.fileName());
    if (!staged.open(QIODevice::ReadOnly)) {
        *reason = staged.errorString();
        return false;
    }
    *edited = staged.readAll();
    return true;
}

// Copies `source` to `destination` with the edits of `grids`; with
// `onlyWhenChanged`, writes nothing when the edits leave the bytes as they
// are.
bool copyEdited(QWidget* owner, const ParameterGrids& grids, const QString& source, const QString& destination,
                bool onlyWhenChanged)
{
    if (!QFileInfo(source).isFile())
        return false;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        reportCopyFailure(owner, destination, in.errorString());
        return false;
    }
    const QByteArray original = in.readAll();
    in.close();

    QByteArray edited;
    QString reason;
    if (!editedCopy(grids, original, &edited, &reason)) {
        reportCopyFailure(owner, destination, reason);
        return false;
    }
    if (onlyWhenChanged && edited == original)
        return true;
    if (!replaceFile(destination, edited, &reason)) {
        reportCopyFailure(owner, destination, reason);
        return false;
    }
    return true;
}

} // namespace

bool CopyProfile(QWidget* owner, const ParameterGrids& grids, const QString& source, const QString& destination)
{
    return copyEdited(owner, grids, source, destination, false);
}

void SaveProfileEdits(QWidget* owner, const ParameterGrids& grids, const QString& profileFolder,
                      const QString& userProfileFolder, const QString& profileName)
{
    const QString path = ExistingProfilePath(profileFolder, userProfileFolder, profileName);
    if (path.isEmpty())
        return;
    const QFileInfo file(path);
    const bool shipped = QDir(file.path()) == QDir(profileFolder);
    if (!shipped || QDir(profileFolder) == QDir(userProfileFolder)) {
        SaveProfileValues(grids, path);
        return;
    }
    copyEdited(owner, grids, path, QDir(userProfileFolder).filePath(file.fileName()), true);
}

void SaveProfileCopy(QWidget* owner, const ParameterGrids& grids, const QString& profileFolder,
                     const QString& userProfileFolder, const QString& profileName)
{
    const QString destination = Desktop::current().saveFileName(owner, ToQtNameFilter(ProfileSaveFilter()),
                                                                QStringLiteral("apf"), userProfileFolder);
    if (destination.isEmpty())
        return;
    const QString source = ExistingProfilePath(profileFolder, userProfileFolder, profileName);
    if (source.isEmpty())
        return;
    if (QFileInfo::exists(destination)) {
        const QMessageBox::StandardButton answer =
            Desktop::current().message(owner, Desktop::Icon::Question, QStringLiteral("Save as"),
                                       QStringLiteral("\"%1\" already exists.\nDo you want to replace it?")
                                           .arg(QDir::toNativeSeparators(destination)),
                                       QMessageBox::Yes | QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return;
    }
    CopyProfile(owner, grids, source, destination);
}
