// The process entry. The run time owns it: it runs the program's entry routine, then ends the process the
// way the run time ends every orderly run. The installer reads no command-line argument and no environment
// variable.
#include <windows.h>

#include "platform/runtime.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    ProgramEntry();
    EndAfterProgramEntry();
}
