#include "app/program.h"

#include "payload/payload.h"
#include "platform/runtime.h"

// Called once by the run time's process entry on the UI thread; returns 0 once the message loop has ended.
int ProgramEntry()
{
    InitialiseRuntime(WindowDefinitionBlock(), kProgramHandlers);
    InitGlobals();
    RegisterReleaseRoutine(ReleaseGlobals);
    StartupRoutine();
    LoadStartWindow("窗口");
    RunMessageLoop();
    return 0;
}

void InitGlobals() {}

void ReleaseGlobals() {}

int StartupRoutine()
{
    StartupPlaceholder();
    return 0;
}

void StartupPlaceholder() {}

void OnCloseClicked()
{
    OrderlyExit(0);
}

void OnMinimizeClicked()
{
    WriteControlProperty("窗口", WindowProperty::Placement, Placement::Minimised);
}
