#pragma once
// The GUI run time: start-up, the message loop, every way the process ends, and the hand-over of work
// from the extraction worker to the UI thread.
#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/embedded_block.h"
#include "platform/kit/kit.h"
#include "platform/text.h"

using ReleaseRoutine = void (*)();

// The program's hook: the run time's process entry (platform/program_start.cpp) calls it once on the UI
// thread, then ends the process with EndAfterProgramEntry. Each program that starts from the run time's
// entry defines it.
int ProgramEntry();

// OLE on this thread, the current directory set to the executable's folder, this thread recorded as the
// UI thread, the control kit started, the program's window definition read and its events bound to the
// program's handlers by name (FatalErrorExit("载入窗口模板数据段出错!", 0) when it cannot be read).
void InitialiseRuntime(const EmbeddedPayload& windowDefinition, const HandlerBinding* handlers);
void RegisterReleaseRoutine(ReleaseRoutine routine);
// Creates the named window of the definition hidden and centred, with all its controls, raises its creation
// event, then shows it. FatalErrorExit("载入启动窗口失败", 0) when it cannot.
void LoadStartWindow(const Text& windowName);
// Sets the running flag and dispatches messages until the quit request; returns at once with no window.
void RunMessageLoop();
// The run time's end of the run once ProgramEntry has returned: the shut-down (release routine, kit, OLE),
// then the process ends with the value of the quit request (0).
[[noreturn]] void EndAfterProgramEntry();
// The folder the start-up makes current: the module path cut before its last "\" (code page 936 aware),
// without a trailing "\" ("D:\setup.exe" gives "D:"); the path itself when it holds no "\".
Text ExecutableFolder(const Text& modulePath);

// Runs the release routine (once), shuts the run time down and ends the process. From another thread the
// code is handed to the UI thread, and the caller waits for ever.
[[noreturn]] void OrderlyExit(int code);
// Shows the run time's error box (title "错误") on the calling thread, empties the release slot without
// calling it, then OrderlyExit(-1).
[[noreturn]] void FatalErrorExit(const Text& message, int code);
// The text of the error box, "\r\n" line breaks.
Text ComposeFatalErrorText(const Text& message, int code);
// "分配 %d 字节内存失败!" with %d replaced by the size in decimal.
Text OutOfMemoryMessage(size_t requestedBytes);
// FatalErrorExit(OutOfMemoryMessage(size), 0) for a failed memory request, on any thread.
[[noreturn]] void OutOfMemoryExit(size_t requestedBytes);

// A modal message box with the error icon and an OK button over the named window of the program, which is
// disabled meanwhile (brought back first when minimised); returns once the user has closed it.
void ShowErrorBox(const Text& ownerWindow, const Text& text, const Text& caption);
// The system's own words for one of its error codes, in the user's language, without a trailing line break;
// the empty text when the system has none.
Text SystemErrorText(uint32_t code);

// Handles the pending messages of the calling thread as the loop would; never waits; leaves a quit request
// queued.
void ProcessEvents();
// True when the calling thread's queue holds keyboard or mouse-button input not yet handled (GetInputState);
// never waits.
bool InputPending();
// Returns once more than the given milliseconds have passed, dispatching window events meanwhile.
void DelayProcessingEvents(unsigned milliseconds);

bool OnUiThread();
// Runs the work on the UI thread and waits until it has returned (directly when called on the UI thread, or
// on any thread before InitialiseRuntime has recorded one).
// The UI thread serves it from any message loop it is in, nested ones included; it never waits for the caller.
void RunOnUiThread(const std::function<void()>& work);

// Called by the control kit whenever one of the installer's windows has been destroyed.
void NotifyInstallerWindowDestroyed();
