/*
 * On POSIX builds, reports whether a stream's descriptor is a terminal.
 */
#include "cli/Console.h"

#include <QtGlobal>

#ifndef Q_OS_WIN

#include <unistd.h>

bool IsTerminal(std::FILE* stream)
{
    // isatty returns 1 for a terminal and 0 otherwise.
    return isatty(fileno(stream)) == 1;
}

#endif
