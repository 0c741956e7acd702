#pragma once

#include <QString>
#include <QStringList>

// Names of input media and output files, and the patterns that describe the
// accepted input types.

// The name before its last "."; the whole name when it has none.
// "clip.part1.avi" gives "clip.part1", ".avi" gives "".
QString BaseName(const QString& name);

// The output name a fresh task gets for the input at `inputPath`: the
// input's file name less its extension.
QString InputOutputName(const QString& inputPath);

// Whether `name` may stand as the output name (file name without folder and
// extension) of the task whose input is `inputPath`, wherever the name
// comes from: a saved queue, a typed "New Filename". The output goes into
// the task's folder under this name, so the name must be a file name of its
// own there: no "/" and no "\" (a queue may have been written on Windows),
// not "." or "..", no leading dot that would hide the file, no NUL or other
// control character, and not only blanks. The empty name stays allowed (the
// input's own name is used), and so does the input's own name, which a
// fresh task is given whatever its input is called.
bool IsPlainOutputName(const QString& name, const QString& inputPath);

// True when the extension of the path's file name (from its last ".", dot
// included; empty without one), in lower case, is one of `extensions`.
bool HasInputExtension(const QString& path, const QStringList& extensions);

// The extension of a typed output name: the text from the last "." of its
// file-name part, dot included; empty when that part has no ".".
QString OutputExtensionOf(const QString& text);

// The accepted input types, lower case with their dots, in the order the
// open dialog lists them.
QStringList InputExtensions();

// "*" + extension + ";" for each accepted type, run together.
QString InputMask();

// The other video containers that ffmpeg reads and the shipped profiles
// convert, lower case with their dots: accepted besides the eight types
// when the user asks for them, and always by framewright-batch.
QStringList OtherInputExtensions();

// The accepted types: the eight of InputExtensions, followed by the other
// containers when `withOthers` holds.
QStringList InputExtensions(bool withOthers);
// InputMask for InputExtensions(withOthers).
QString InputMask(bool withOthers);

// The open dialog's filter as pairs "Caption|patterns|", ending with the
// "All Files" pair. With `withOthers` an entry "Other Video Files (…)" for
// the other containers comes right before "All Files"; without it the text
// is the one the dialog always had.
QString OpenDialogFilterText(bool withOthers = false);

// A "Caption|patterns|…" filter in Qt's "Caption (pattern pattern);;…" form.
// Captions are kept; where a caption does not already end in its own
// patterns in parentheses, they are appended, because Qt takes the patterns
// from the last parenthesised group of each filter.
QString ToQtNameFilter(const QString& filterText);
