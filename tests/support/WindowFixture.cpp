/*
 * Drives a TMainForm built over a temporary ProgramDir. A test installs an encoder script read
 * from the fixtures folder, calls open() or openForBatch(), then adds tasks either directly with
 * addTask() or through the Add File command, whose file dialog is answered from the
 * RecordingDesktop queue. Results are read back from the task list's model and from the logs the
 * encoder scripts write into the program directory. Every helper but the encoder installers and
 * fixtureFile() uses form or ui, so open() has to come first.
 */
#include "WindowFixture.h"

#include "core/platform/PathRules.h"
#include "core/tasks/MediaNames.h"
#include "core/tasks/TaskQueue.h"
#include "core/tasks/TaskRecord.h"
#include "gui/widgets/PictureButton.h"
#include "gui/window/BatchDriver.h"
#include "gui/window/TMainForm.h"
#include "gui/window/TaskAddQueue.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

namespace {

const QString ZeroTime = QStringLiteral("00:00:00.0");

bool InstallEncoder(const ProgramDir& dir, const QByteArray& script)
{
    // Succeeds only when the fixture was read (non-empty), the install returned a non-empty result
    // and the file at encoderPath() is executable; a missing fixture gives false without touching
    // the directory.
    return !script.isEmpty() && !dir.installFakeEncoder(script).isEmpty() &&
           QFileInfo(dir.encoderPath()).isExecutable();
}

} // namespace

WindowFixture::WindowFixture()
{
    // Made at construction so the folder exists before any batch; mkpath also succeeds when it is
    // already there.
    QDir().mkpath(outputFolder());
}

WindowFixture::~WindowFixture() = default;

QByteArray WindowFixture::fixtureFile(const QString& relativePath)
{
    // FW_FIXTURES_DIR is a string-literal macro joined to the slash at compile time; an unreadable
    // file gives an empty array, which InstallEncoder treats as failure.
    QFile file(QStringLiteral(FW_FIXTURES_DIR "/") + relativePath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WindowFixture::installBatchEncoder() const
{
    return InstallEncoder(dir, fixtureFile(QStringLiteral("batch/fake_encoder.sh")));
}

bool WindowFixture::installArgsEncoder() const
{
    return InstallEncoder(dir, fixtureFile(QStringLiteral("faults/args_encoder.sh")));
}

void WindowFixture::open()
{
    form = std::make_unique<TMainForm>(dir.programFile());
    // The lookup is rebuilt from the new form, so a second open() replaces both the window and its
    // widget map.
    ui = WindowLookup(*form);
    form->show();
}

void WindowFixture::openForBatch()
{
    open();
    // Set after show(), so it replaces whatever folder the window displays once shown.
    ui.named<QLineEdit>("edtOutputdir")->setText(outputFolder());
    form->setProfileExt(QStringLiteral(".avi"));
}

QString WindowFixture::outputFolder() const
{
    return dir.path() + QStringLiteral("out/");
}

int WindowFixture::addTask(const QString& path, const QString& duration) const
{
    ltvItemData task;
    task.FileName = path;
    task.Duration = duration;
    task.Status = QStringLiteral("OK");
    task.OutputName = BaseName(FileNamePart(path));
    task.OutputExt = form->profileExt();
    task.SourceStart = ZeroTime;
    // Source and clip both run from zero to the full duration, as for an untrimmed file.
    task.SourceEnd = duration;
    task.ClipLength = duration;
    task.ClipStart = ZeroTime;
    task.ClipEnd = duration;
    form->tasks().append(task);
    form->SetListCommandsEnabled(true);
    // The new task is the last one, so with a single task this returns 0.
    return form->tasks().count() - 1;
}

bool WindowFixture::addFiles(const QStringList& files, int timeoutMs)
{
    for (const QString& file : files) {
        // One queued pick per trigger, so each Add File consumes exactly one entry and the files
        // arrive in order.
        desktop.nextOpenFiles << QStringList{file};
        if (!trigger(ui.named<QAction>("actAddFile")))
            return false;
    }
    TaskAddQueue& adding = form->addQueue();
    // qWaitFor keeps processing events while it polls, and returns false once timeoutMs passes
    // with adds still pending.
    return QTest::qWaitFor([&adding] { return adding.pending() == 0; }, timeoutMs);
}

bool WindowFixture::chooseProfile(const QString& name) const
{
    const int index = ui.named<QComboBox>("cmbProfile")->findText(name);
    if (index < 0)
        return false;
    ui.named<QComboBox>("cmbProfile")->setCurrentIndex(index);
    // The change handler is called explicitly after the index is set, as a user's choice would run
    // it.
    form->cmbProfileChange();
    return true;
}

int WindowFixture::rows() const
{
    return ui.named<QTreeView>("ltvTask")->model()->rowCount();
}

QString WindowFixture::text(int row, int column) const
{
    return ui.named<QTreeView>("ltvTask")->model()->index(row, column).data().toString();
}

QString WindowFixture::status(int row) const
{
    return text(row, 3);
}

QString WindowFixture::statusTip(int row) const
{
    return ui.named<QTreeView>("ltvTask")->model()->index(row, 3).data(Qt::ToolTipRole).toString();
}

QStringList WindowFixture::captions() const
{
    QStringList texts;
    for (int row = 0; row < rows(); ++row)
        texts << text(row, 0);
    return texts;
}

bool WindowFixture::isIdle() const
{
    // Every condition must hold; a batch that has ended but left, say, the clock running counts as
    // not idle.
    return !form->driver().IsBusy() && form->driver().RunState() == BatchState::Idle &&
           ui.named<QTreeView>("ltvTask")->isEnabled() && ui.named<QToolButton>("sbtnAddFile")->isEnabled() &&
           ui.named<QToolButton>("sbtnOptions")->isEnabled() && ui.named<PictureButton>("imgStart")->isVisible() &&
           !ui.named<PictureButton>("imgStop")->isVisible() && ui.named<QFrame>("panBottomCenter")->isVisible() &&
           !ui.named<QFrame>("panBottomLeft")->isVisible() && !ui.named<QTimer>("timerTime")->isActive();
}

QString WindowFixture::batchEncoderTrace() const
{
    QString trace = QStringLiteral("spans.log:\n") + QString::fromUtf8(dir.read(QStringLiteral("spans.log")));
    for (const RecordingDesktop::Message& message : desktop.messages)
        trace += QStringLiteral("message: %1: %2\n").arg(message.caption, message.text);
    if (rows() > 0)
        trace += QStringLiteral("log of the first task:\n") + QString::fromUtf8(form->tasks().log(0));
    return trace;
}

QList<QStringList> WindowFixture::batchEncoderRuns() const
{
    // One argument a line, each run ended by a line "----".
    QList<QStringList> runs;
    QStringList current;
    // Lines after the last "----" are dropped, so "a\nb\n----\nc\n" gives the single run [a, b]
    // and the unfinished "c" is ignored.
    for (const QString& line : QString::fromUtf8(dir.read(QStringLiteral("runs.log"))).split(u'\n')) {
        if (line == QStringLiteral("----")) {
            runs.append(current);
            current.clear();
        } else if (!line.isEmpty()) {
            current.append(line);
        }
    }
    return runs;
}

QList<QStringList> WindowFixture::argsEncoderRuns() const
{
    // The file "runs" counts the runs; args.<n> holds run n's arguments,
    // each ended by a NUL byte.
    QList<QStringList> runs;
    // A missing file or a text that is not a number parses as 0, giving no runs.
    const int count = dir.read(QStringLiteral("runs")).trimmed().toInt();
    for (int n = 1; n <= count; ++n) {
        QStringList arguments;
        for (const QByteArray& argument : dir.read(QStringLiteral("args.%1").arg(n)).split('\0'))
            arguments << QString::fromUtf8(argument);
        // Splitting "x\0y\0" gives "x", "y" and a trailing empty piece, which is removed; an empty
        // file leaves an empty list.
        arguments.removeLast(); // after the last NUL
        runs << arguments;
    }
    return runs;
}

bool WindowFixture::trigger(QAction* command)
{
    if (!command->isEnabled())
        return false;
    command->trigger();
    return true;
}

bool WindowFixture::click(QWidget* button)
{
    if (!button->isVisible() || !button->isEnabled())
        return false;
    // The point is the widget's own centre in its local coordinates; moving there first lets hover
    // handling see the pointer before the click.
    const QPoint middle = button->rect().center();
    QTest::mouseMove(button, middle);
    QTest::mouseClick(button, Qt::LeftButton, {}, middle);
    return true;
}
