#pragma once

#include <QString>

class QLabel;
class QWidget;

// Applies the program information record to the application and the main
// window: application title, `window`'s caption with `versionText`, and the
// welcome label. Returns the help file's path in `programDirectory`.
QString SetUpProgramInformation(QWidget* window, QLabel* programName, const QString& programDirectory,
                                const QString& versionText);
