#pragma once

class QAbstractButton;
class QLabel;
class QWidget;

// The parts of the main window that get the program's own pictures and glyphs.
struct MainWindowDress {
    QWidget* taskArea;
    QLabel* welcome;
    QLabel* logo;
    QLabel* bottomBackground;
    QLabel* previewTimeBackground;
    // The list commands, then About and Help, of the row above the list.
    QAbstractButton* remove;
    QAbstractButton* clear;
    QAbstractButton* up;
    QAbstractButton* down;
    QAbstractButton* about;
    QAbstractButton* help;
    QAbstractButton* addFile;
    QAbstractButton* addDir;
    QAbstractButton* settings;
    QAbstractButton* play;
    QAbstractButton* pause;
    QAbstractButton* stop;
    // The bottom panel: Detail over Browse, then Open; the profile box and
    // the output folder box end before them.
    QAbstractButton* detail;
    QAbstractButton* browse;
    QAbstractButton* open;
    QWidget* profileBox;
    QWidget* outputFolderBox;
};

// Puts the program's own pictures and glyphs on the main window: the task
// area's background, the welcome panel, the picture behind the Start and
// Stop buttons, the plate behind the preview's position label and the
// glyphs of the command and preview buttons. Runs once, after the window's
// widgets exist.
void DressMainWindow(const MainWindowDress& dress);
