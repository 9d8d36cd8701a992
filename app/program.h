#pragma once
// The installer's process from its start to its end: the entry routine (the run time's ProgramEntry hook,
// platform/runtime.h), the lifecycle routines, the handlers of the two title-bar buttons, and the table that
// hands the run time every handler of the program by the name the window definition binds.
#include "platform/kit/kit.h"

// The program's handlers by name (app/handlers.cpp), ended by {nullptr, nullptr}.
extern const HandlerBinding kProgramHandlers[];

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
