#include "core/platform/AppPaths.h"
#include "gui/artwork/Artwork.h"
#include "gui/artwork/Skin.h"
#include "gui/platform/SingleInstance.h"
#include "gui/window/TMainForm.h"
#include "gui/window/TaskAdding.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QThread>

#include <memory>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // Reading the system's fonts takes milliseconds that the window would
    // otherwise wait for at its first text; a worker reads them while the
    // window is built (the font database is safe to reach from any thread).
    const std::unique_ptr<QThread> fontReader(QThread::create([] { QFontDatabase::families(); }));
    fontReader->start();
    ApplySkin(app);
    app.setWindowIcon(Artwork::AppIcon());
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();

    // A window that runs already takes this start's files; only when none
    // answers does this start open a window of its own.
    const AppPaths paths = LocateAppPaths(QApplication::applicationFilePath());
    SingleInstance instance(SingleInstance::ServerNameFor(paths.programDirectory, paths.portable));
    std::unique_ptr<TMainForm> mainForm;
    QObject::connect(&instance, &SingleInstance::handedOver, &app, [] { QCoreApplication::exit(0); });
    QObject::connect(&instance, &SingleInstance::standsAlone, &app, [&] {
        mainForm = std::make_unique<TMainForm>(QApplication::applicationFilePath(), arguments);
        QObject::connect(&instance, &SingleInstance::argumentsArrived, mainForm.get(),
                         [form = mainForm.get()](const QStringList& files) { form->TakeStartArguments(files); });
        mainForm->show();
    });
    instance.offer(SingleInstance::AbsoluteArguments(arguments, QDir::currentPath()));
    const int code = app.exec();
    fontReader->wait();
    return code;
}
