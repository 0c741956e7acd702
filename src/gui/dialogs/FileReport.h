#pragma once

class QString;
class QWidget;

// How the windows tell the user about a settings or profile file they could
// not write or read; one wording for every such file.

// Reports a file that could not be written; the old file is still intact.
void ReportWriteFailure(QWidget* owner, const QString& path, const QString& reason);
// Reports a file that could not be read, and what the program does instead
// (`outcome`, one sentence).
void ReportReadFailure(QWidget* owner, const QString& path, const QString& reason, const QString& outcome);
