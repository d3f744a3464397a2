#pragma once
// `flick --replay FILE`: plays a replay headless (checking it with --verify), in a window, or into a
// video file. Returns the program's exit status: 0; 2 for a replay file that cannot be read (the line
// named); 4 when a verified replay does not end as recorded; 1 when the run itself fails.
#include "run/Options.h"

int runReplay(const Options& options);
