#pragma once
// The one way the run ends, whichever way it ends: the normal end, a failure
// report, the interruption at the entry, the end of redirected input at a key
// wait, a keyboard or reader that has gone. Everything that must be put back
// before the process exits (the terminal's settings) hooks in here.

namespace tarnovik {

// Hooks run once, the last added first, when the run ends.
void AtEndOfRun(void (*hook)());
// Takes a hook off that has not run (a scope that ends before the run does).
void RemoveAtEndOfRun(void (*hook)());

// Runs the hooks and ends the process with exit status 0. Safe to reach
// again from inside a hook.
[[noreturn]] void EndRun();

// Standard output could not be written for another reason than a reader
// that went away (a full disk, a closed descriptor; `error` is the errno):
// as EndRun, then a line on standard error and exit status 1, so that output
// cut off is not taken for the whole of it.
[[noreturn]] void EndRunOnWriteError(int error);

// A write to standard output failed with `error`: a reader that went away
// (EPIPE) or, where it is a terminal, one that hung up (EIO) ends the run
// quietly, as EndRun; any other failure as EndRunOnWriteError.
[[noreturn]] void EndRunAfterFailedWrite(int error, bool toTerminal);

// What EndRun does last, once the hooks have run: by default the process
// exits with status 0 (1 after a failed write). Tests that drive whole runs
// in one process install one that throws instead; the page, which has no
// process to end, one that leaves the page as it stands. Returns the one it
// replaces; nullptr is the default.
using RunExit = void (*)();
RunExit SetRunExit(RunExit exit);

}  // namespace tarnovik
