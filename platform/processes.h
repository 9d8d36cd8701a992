#pragma once
// Starting other programs.
#include "platform/text.h"

// Window mode of a started program: shown normally (SW_SHOWNORMAL).
const int kShowNormal = 1;

// Starts the program file at exactly this path (never split at blanks, never searched for) with no arguments,
// this process's environment and current directory, no inherited handles, and its window in the given mode.
// Without waitForEnd it waits until the program is ready for input, at most 1000 ms, and never for its end;
// with it, until its end. False, at once, when the process cannot be created.
bool RunProgram(const Text& program, bool waitForEnd, int windowMode = kShowNormal);
