#pragma once

#include <string>
#include <vector>

// The probe worker: one adapter process that probes file after file with
// the media libraries linked in, where a probe through ffmpeg costs a
// program start (and the loading of some two hundred libraries) per file.
//
// The program writes paths to the worker's standard input, each ended by a
// zero byte (the one byte no path can hold, so any name, line breaks and
// all, arrives whole). The worker answers each in turn on its standard
// output, in lines of words, each word either a bare keyword or KEY=VALUE
// with the value percent-escaped (EscapeWord):
//
//   wmaspi-probe-worker 1 confinement=landlock abi=7 sockets=refused   first
//   text LINE        the file's description as `ffmpeg -i` prints it and the
//                    adapter rewrites it, one line each (the line escaped)
//   format KEY=VALUE…  the file as a whole
//   stream KEY=VALUE…  each stream, in the file's order
//   done ok | done unreadable | done unknown reader=NAME
//
// "unreadable" is a file no reader takes, or one that could not be opened or
// read; "unknown" a file whose reader is not among the allowed ones
// (InputReaders.h), which the program then probes through ffmpeg as before,
// for ffmpeg's own words on it. The worker ends when its input does.
//
// It is confined for the whole of its life before it reads a path: it may
// read every file the user may, write none, and open no socket; its data is
// held to the bound of a conversion.
namespace wmaspi {

constexpr const char* ProbeWorkerOption = "--probe-worker";
// The first words of the greeting. The program looks for them in the
// adapter's file before it asks for a worker, so that an adapter without
// one (an older one, a stand-in) is never started in a mode it does not know.
constexpr char ProbeWorkerGreeting[] = "wmaspi-probe-worker 1";

// Percent-escapes a word's value: the blank, the control bytes, "%", "="
// and DEL become "%XX", everything else (UTF-8 included) stays.
std::string EscapeWord(const std::string& value);

// The answer to one path, its closing "done" line included.
std::string ProbeAnswer(const std::string& path, const std::string& workingFolder);

// Confines this process, greets and serves paths from `input` until it
// ends; the exit status of the worker.
int ServeProbes(int input, int output);

// The adapter's working folder, against which relative names are read;
// "/" when it cannot be told.
std::string WorkingFolder();

} // namespace wmaspi
