#include "core/profiles/ProfileCatalogue.h"

#include "core/tasks/MediaNames.h"

#include <QDir>
#include <QFileInfo>

QStringList SplitList(const QString& text)
{
    QStringList items;
    qsizetype start = 0;
    for (qsizetype comma = text.indexOf(u','); comma >= 0; comma = text.indexOf(u',', start)) {
        items += text.mid(start, comma - start);
        start = comma + 1;
    }
    return items;
}

QStringList ListProfiles(const QString& folder, const QString& extension)
{
    QStringList names;
    if (folder.isEmpty())
        return names;
    const QDir dir(folder);
    // Some file systems list a folder in hash order, which would show the
    // profiles in a different jumble on every machine; by name, without
    // regard to case, is the order users know from their file managers, and
    // it keeps the stored "Profile" position stable.
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : entries) {
        const qsizetype dot = name.lastIndexOf(u'.');
        const QString nameExtension = dot < 0 ? QString() : name.mid(dot);
        if (nameExtension.compare(extension, Qt::CaseInsensitive) == 0)
            names += name;
    }
    return names;
}

QString ProfileNameOf(const QString& fileName)
{
    return BaseName(fileName);
}

QString ProfilePathOf(const QString& profileFolder, const QString& name)
{
    const QString path = profileFolder + name + QStringLiteral(".apf");
    if (QFileInfo::exists(path))
        return path;
    // Case-sensitive file systems keep "Clip.APF" apart from "Clip.apf", and
    // the catalogue lists both kinds.
    const QString wanted = name + u'.';
    for (const QString& fileName : ListProfiles(profileFolder, QStringLiteral(".apf"))) {
        if (fileName.size() == wanted.size() + 3 && fileName.startsWith(wanted))
            return profileFolder + fileName;
    }
    return path;
}

QStringList ListProfileNames(const QString& shippedFolder, const QString& userFolder)
{
    QStringList names;
    for (const QString& fileName : ListProfiles(shippedFolder, QStringLiteral(".apf")))
        names += ProfileNameOf(fileName);
    if (QDir::cleanPath(userFolder) == QDir::cleanPath(shippedFolder))
        return names;
    const QStringList shipped = names;
    for (const QString& fileName : ListProfiles(userFolder, QStringLiteral(".apf"))) {
        const QString name = ProfileNameOf(fileName);
        if (!shipped.contains(name))
            names += name;
    }
    return names;
}

QString ProfilePathIn(const QString& shippedFolder, const QString& userFolder, const QString& name)
{
    if (!userFolder.isEmpty()) {
        const QString own = ProfilePathOf(userFolder, name);
        if (QFileInfo::exists(own))
            return own;
    }
    return ProfilePathOf(shippedFolder, name);
}

bool IsProfileThere(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}
