#pragma once
// The installer's process from its start to its end: the entry routine, the lifecycle routines and the
// handlers of the two title-bar buttons.

// Called once by the platform's start-up on the UI thread; returns 0 once the message loop has ended.
int ProgramEntry();

void InitGlobals();
// The release routine: called at most once, by the shut-down of an orderly exit; never after a fatal error.
void ReleaseGlobals();
// Calls StartupPlaceholder, then yields 0.
int StartupRoutine();
void StartupPlaceholder();

// "X" (超级按钮_功能1, click): ends the process at once with exit code 0.
[[noreturn]] void OnCloseClicked();
// "-" (超级按钮_功能2, click): minimises the window.
void OnMinimizeClicked();
