// The process entry: the installer reads no command-line argument and no environment variable.
#include <windows.h>

#include "app/program.h"
#include "platform/runtime.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    ProgramEntry();
    EndAfterProgramEntry();
}
