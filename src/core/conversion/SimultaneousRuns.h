#pragma once

#include <QStringList>

// How many encoder runs a batch keeps going at once when the user leaves
// the choice to the program ("Auto"), from the cores the program may use
// and the switches of the profile.
//
// An encoder that spreads one picture's work over many threads (H.264 and
// H.265 through their usual libraries) keeps a few cores busy by itself;
// what leaves cores idle is the rest of a run, which goes one step at a
// time: reading and decoding the input, scaling, the audio, writing the
// file. Two such runs fill each other's gaps, and on a machine with many
// cores one run per four cores keeps them all at work without the runs
// fighting over memory and caches. Every other encoder (MPEG-4 part 2,
// WMV, VP9 as the profiles set it up, any audio) works mostly on one core,
// so one run per core is what the machine can do.
int AutoSimultaneousRuns(int cores, const QStringList& optionArguments);

// The cores this process may run on (its affinity, which a job scheduler
// narrows to what it granted), at least 1.
int UsableCores();

// The number of runs a batch keeps going: `chosen` when it is 1 or more,
// the automatic choice for 0 ("Auto").
int SimultaneousRuns(int chosen, const QStringList& optionArguments);
