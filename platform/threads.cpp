/*
 * Starts detached threads: the routine's address travels as the thread parameter, and RunRoutine
 * casts it back, calls it and returns 0.
 */
#include "platform/threads.h"

#include <windows.h>

namespace {

DWORD WINAPI RunRoutine(LPVOID routine)
{
    reinterpret_cast<ThreadRoutine>(routine)();
    return 0;
}

}  // namespace

bool StartThread(ThreadRoutine routine)
{
    HANDLE thread = CreateThread(nullptr, 0, RunRoutine, reinterpret_cast<LPVOID>(routine), 0, nullptr);
    if (!thread) return false;
    CloseHandle(thread);
    return true;
}
