#pragma once

#include "ProgramDir.h"
#include "RecordingDesktop.h"
#include "WindowLookup.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QAction;
class QWidget;

// The main window over a temporary program directory, with a desktop that
// records whatever the window asks of it. A test plants what it needs in
// the directory (an encoder, profiles, preferences) and then opens the
// window. The helpers report failure as false or as an empty result, so
// that the test's own QVERIFY or QCOMPARE says what went wrong.
struct WindowFixture final {
    WindowFixture();
    ~WindowFixture();
    Q_DISABLE_COPY_MOVE(WindowFixture)

    // Declared in this order so that the window goes first, while the
    // desktop that records it is still installed.
    RecordingDesktop desktop;
    ProgramDir dir;
    // Null until the window is opened.
    std::unique_ptr<TMainForm> form;
    // The window's widgets by name and its core objects, once it is opened.
    WindowLookup ui;

    // A file of tests/fixtures, by its path below that folder.
    static QByteArray fixtureFile(const QString& relativePath);
    // The stand-in encoders of tests/fixtures as the program's encoder:
    // batch/fake_encoder.sh (runs read with batchEncoderRuns()) and
    // faults/args_encoder.sh (runs read with argsEncoderRuns()).
    bool installBatchEncoder() const;
    bool installArgsEncoder() const;

    // Creates and shows the main window over the program directory as it
    // has been planted.
    void open();
    // Opens the window converting into outputFolder(), with ".avi" as the
    // output extension, as if a profile of that type had been loaded.
    void openForBatch();

    // An existing folder for the outputs, ending in a separator.
    QString outputFolder() const;

    // Appends a task as the arrival of a probed file makes it, without
    // running a probe, and turns the list commands on as that arrival does.
    // Returns its row.
    int addTask(const QString& path, const QString& duration = QStringLiteral("00:00:07.00")) const;
    // Adds the files through Add File, one pick of the file dialog each so
    // that they keep their order, and waits until every one is in the list.
    // False when Add File is disabled or the files are not in within `timeoutMs`.
    bool addFiles(const QStringList& files, int timeoutMs = 20000);
    // Chooses a profile in the main window's list; false when it is not listed.
    bool chooseProfile(const QString& name) const;

    int rows() const;
    // A cell of the task list; empty for a row that does not exist.
    QString text(int row, int column) const;
    QString status(int row) const;
    // The tip the status cell shows when the pointer rests on it.
    QString statusTip(int row) const;
    // The first column of every row.
    QStringList captions() const;

    // No batch, and the window as a batch leaves it: the list and its
    // buttons usable, the Start picture and the settings panel on view, the
    // clock stopped.
    bool isIdle() const;

    // The argument lists of the encoder's runs so far, in order.
    QList<QStringList> batchEncoderRuns() const;
    QList<QStringList> argsEncoderRuns() const;
    // What batch/fake_encoder.sh recorded of its runs (spans.log: a start
    // and an end line each), the messages shown and the first task's log:
    // why a run that should have ended well did not.
    QString batchEncoderTrace() const;

    // Triggers a command as the user does; false, and nothing done, when
    // the command is disabled.
    static bool trigger(QAction* command);
    // Clicks a button in its middle; false, and nothing done, when it is
    // hidden or disabled.
    static bool click(QWidget* button);
};
