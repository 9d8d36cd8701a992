#include "app/program.h"

#include "platform/kit/kit.h"
#include "platform/runtime.h"

namespace {

const int kPlacementStateProperty = 18;
const int32_t kPlacementMinimised = 2;

}  // namespace

int ProgramEntry()
{
    InitialiseRuntime();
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
    WriteControlProperty("窗口", kPlacementStateProperty, kPlacementMinimised);
}
