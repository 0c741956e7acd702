/*
 * On Windows builds, reports whether a stream's descriptor is a console.
 */
#include "cli/Console.h"

#include <QtGlobal>

#ifdef Q_OS_WIN

#include <io.h>

bool IsTerminal(std::FILE* stream)
{
    return _isatty(_fileno(stream)) != 0;
}

#endif
