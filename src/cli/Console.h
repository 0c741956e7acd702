#pragma once

#include <cstdio>

// True when the stream goes to a terminal, where a line can be redrawn in
// place; false for a file, a pipe or a job runner's log.
bool IsTerminal(std::FILE* stream);
