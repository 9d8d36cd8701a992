#pragma once
// Threads of the program.

using ThreadRoutine = void (*)();

// Starts a thread that runs the routine at once, with the default stack size, detached: its handle is
// released at once and nobody waits for its end. False when the thread could not be created.
bool StartThread(ThreadRoutine routine);
