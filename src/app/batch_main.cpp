// framewright-batch: converts files as the window would, without a window
// and without a display.
#include "cli/BatchArguments.h"
#include "cli/BatchProgram.h"

#include <QCoreApplication>

#include <cstdio>

// mid(1) drops the program's own path, which ParseBatchArguments puts back as its parser expects;
// a refused command line is printed to stderr and ends the run with the usage status before
// anything starts.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("framewright-batch"));

    BatchArguments arguments;
    QString error;
    if (!ParseBatchArguments(QCoreApplication::arguments().mid(1), &arguments, &error)) {
        std::fprintf(stderr, "framewright-batch: %s\nTry 'framewright-batch --help' for more information.\n",
                     error.toUtf8().constData());
        return BatchProgram::UsageError;
    }

    BatchProgram program(QCoreApplication::applicationFilePath(), arguments);
    // Connected before start() is called, so the status that finished carries becomes what exec
    // returns below; a status from start() itself ends the run without entering the event loop.
    QObject::connect(&program, &BatchProgram::finished, &app, &QCoreApplication::exit);
    if (const std::optional<int> exitStatus = program.start())
        return *exitStatus;
    return QCoreApplication::exec();
}
