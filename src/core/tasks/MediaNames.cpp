/*
 * Derives names from media paths (the base name, the extension, and the output name a task starts
 * with) and checks whether a proposed output name stays one plain file name. It also builds the
 * accepted extension lists, a semicolon-run mask of them, and the open dialog's filter text as
 * "Caption|patterns|" pairs. ToQtNameFilter turns those pairs into Qt's ";;" form. FileNamePart is
 * applied before any extension is taken from a path.
 */
#include "core/tasks/MediaNames.h"

#include "core/platform/PathRules.h"

#include <algorithm>

namespace {

// The file name's extension as typed: from its last ".", dot included.
QString extensionOfFileName(const QString& fileName)
{
    // The last dot wins, so "a.b.avi" gives ".avi"; a name that is only ".avi" gives all of it.
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot < 0 ? QString() : fileName.mid(dot);
}

// The patterns of one filter entry, split on ";" and on blanks.
QStringList patternsOf(const QString& patterns)
{
    QStringList result;
    for (const QString& part : patterns.split(u';', Qt::SkipEmptyParts))
        result += part.split(u' ', Qt::SkipEmptyParts);
    return result;
}

// True when the caption already ends in "(…)" holding exactly these
// patterns, blank-separated, as "AVI Files (*.avi)" does.
bool captionShowsPatterns(const QString& caption, const QStringList& patterns)
{
    if (!caption.endsWith(u')'))
        return false;
    const qsizetype open = caption.lastIndexOf(u'(');
    if (open < 0)
        return false;
    // Cuts out the "(" and the final ")": "AVI Files (*.avi)" has size 17 and open 10, so it takes
    // 5 characters, "*.avi".
    const QString shown = caption.mid(open + 1, caption.size() - open - 2);
    // The comparison is exact and order-sensitive, so the same patterns in another order count as
    // not shown.
    return shown.split(u' ', Qt::SkipEmptyParts) == patterns;
}

} // namespace

QString BaseName(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

bool HasInputExtension(const QString& path, const QStringList& extensions)
{
    // Lower-casing happens before the lookup, so "CLIP.AVI" matches ".avi" only when `extensions`
    // holds lower-case entries.
    return extensions.contains(extensionOfFileName(FileNamePart(path)).toLower());
}

QString InputOutputName(const QString& inputPath)
{
    return BaseName(FileNamePart(inputPath));
}

bool IsPlainOutputName(const QString& name, const QString& inputPath)
{
    // The input's own name passes before the other checks, even when it starts with a dot.
    if (name.isEmpty() || name == InputOutputName(inputPath))
        return true;
    // This also rejects "." and "..", since both start with a dot.
    if (name.startsWith(u'.') || name.trimmed().isEmpty())
        return false;
    return std::none_of(name.cbegin(), name.cend(), [](QChar c) {
        const char16_t code = c.unicode();
        // Rejects both platforms' separators, NUL and the other C0 controls, DEL, and the C1 range
        // 0x80–0x9f.
        return c == u'/' || c == u'\\' || code < 0x20 || (code >= 0x7f && code <= 0x9f);
    });
}

QString OutputExtensionOf(const QString& text)
{
    return extensionOfFileName(FileNamePart(text));
}

QStringList InputExtensions()
{
    return {QStringLiteral(".avi"), QStringLiteral(".mpg"), QStringLiteral(".mpeg"), QStringLiteral(".mp4"),
            QStringLiteral(".wmv"), QStringLiteral(".mov"), QStringLiteral(".vob"),  QStringLiteral(".asf")};
}

QString InputMask()
{
    return InputMask(false);
}

QStringList OtherInputExtensions()
{
    return {QStringLiteral(".mkv"),  QStringLiteral(".webm"), QStringLiteral(".m4v"), QStringLiteral(".ts"),
            QStringLiteral(".m2ts"), QStringLiteral(".mts"),  QStringLiteral(".flv"), QStringLiteral(".3gp"),
            QStringLiteral(".ogv"),  QStringLiteral(".mxf")};
}

QStringList InputExtensions(bool withOthers)
{
    return withOthers ? InputExtensions() + OtherInputExtensions() : InputExtensions();
}

QString InputMask(bool withOthers)
{
    QString mask;
    for (const QString& extension : InputExtensions(withOthers))
        mask += u'*' + extension + u';';
    return mask;
}

QString OpenDialogFilterText(bool withOthers)
{
    QString perType;
    for (const QString& extension : InputExtensions()) {
        // For ".avi" this appends "AVI Files (*.avi)|*.avi|".
        const QString label = extension.mid(1).toUpper() + QStringLiteral(" Files (*") + extension + u')';
        perType += label + u'|' + u'*' + extension + u'|';
    }
    if (withOthers) {
        // The caption shows its patterns with blanks between them, as Qt
        // reads a filter's patterns, so the dialog takes it as it stands.
        QStringList patterns;
        for (const QString& extension : OtherInputExtensions())
            patterns << u'*' + extension;
        perType += QStringLiteral("Other Video Files (") + patterns.join(u' ') + QStringLiteral(")|") +
                   patterns.join(u';') + u'|';
    }
    // The "All Support Files" entry lists only the eight types, even when `withOthers` holds.
    const QString mask = InputMask();
    return QStringLiteral("All Support Files(") + mask + QStringLiteral(")|") + mask + u'|' + perType +
           QStringLiteral("All Files (*.*)|*.*");
}

QString ToQtNameFilter(const QString& filterText)
{
    const QStringList parts = filterText.split(u'|');
    QStringList filters;
    // Even entries are captions and odd entries their patterns; a caption with no entry after it
    // gets no patterns.
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QString& caption = parts[i];
        const QStringList patterns = i + 1 < parts.size() ? patternsOf(parts[i + 1]) : QStringList();
        if (caption.isEmpty() && patterns.isEmpty())
            continue;
        // "All Support Files(*.avi;…)" shows one ";"-joined token, which does not equal the split
        // list, so " (*.avi *.mpg …)" is appended.
        if (patterns.isEmpty() || captionShowsPatterns(caption, patterns))
            filters += caption;
        else
            filters += caption + QStringLiteral(" (") + patterns.join(u' ') + u')';
    }
    return filters.join(QStringLiteral(";;"));
}
