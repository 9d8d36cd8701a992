/*
 * Performs the finishing actions the user left chosen: each check box read by Chosen gates one
 * helper, and every helper rebuilds its paths from the path box and the desktop folder at call
 * time, so nothing is kept between actions.
 */
#include "install/finish.h"

#include "install/paths.h"
#include "payload/payload.h"
#include "platform/files.h"
#include "platform/kit/kit.h"
#include "platform/processes.h"
#include "platform/runtime.h"
#include "platform/shell.h"
#include "platform/shortcuts.h"

namespace {

// Below the install directory.
const char kInstalledProgram[] = "\\QuellorinII\\Vantrel2.exe";
const char kCaptureTool[] = "\\QuellorinII\\Pellwick.exe";
// On the desktop, before the ".lnk" the shortcut adds.
const char kProgramShortcut[] = "QuellorinII";
const char kToolShortcut[] = "抓包工具";

bool Chosen(const char* checkBox)
{
    // Any nonzero Checked value counts as chosen.
    return ReadControlProperty(checkBox, ChoiceboxExProperty::Checked).number != 0;
}

void CreateProgramShortcut()
{
    const Text shortcut = GetSpecialFolder(kDesktopFolder) + kProgramShortcut;
    const Text program = InstallDirectory() + kInstalledProgram;
    CreateShortcut(shortcut, program);
}

void StartInstalledProgram()
{
    const Text program = InstallDirectory() + kInstalledProgram;
    RunProgram(program, false);
}

// The tool's shortcut is made whether or not its file could be written.
void WriteCaptureToolWithShortcut()
{
    // The tool goes beside the installed program; the install directory is read again for the
    // shortcut target, so both use the path box's current text.
    WriteBytesToFile(InstallDirectory() + kCaptureTool, BuiltinCaptureTool());
    const Text shortcut = GetSpecialFolder(kDesktopFolder) + kToolShortcut;
    const Text tool = InstallDirectory() + kCaptureTool;
    CreateShortcut(shortcut, tool);
}

}  // namespace

Text MakerPageAddress()
{
    return QUELLORIN_MAKER_PAGE_ADDRESS;
}

void OnFinishClicked()
{
    // With no box checked, only the exit runs.
    if (Chosen("选择框EX2")) CreateProgramShortcut();
    if (Chosen("选择框EX4")) OpenWebAddress(MakerPageAddress());
    if (Chosen("选择框EX5")) StartInstalledProgram();
    if (Chosen("选择框EX21")) WriteCaptureToolWithShortcut();
    OrderlyExit(0);
}
