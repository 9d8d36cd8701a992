#pragma once
// The names of the files lying directly in one folder, gathered while the window keeps answering its user.
#include <cstdint>
#include <vector>

#include "platform/text.h"

// An ordered list of names; its count is a 32-bit signed number.
using FileNameList = std::vector<Text>;

// Appends to the list every entry of the folder that matches the pattern and is not a folder, in the order the
// file system's search yields them, whatever their other attributes; subfolders are not entered. The directory
// text gets a trailing "\" first when its last byte is not one (the caller's text is replaced); the search path
// is the directory text followed by the pattern. Each element is the bare name, or with `withPath` the directory
// text followed by the name. After each appended name, pending user input is handled (PumpEventsIfInput).
// Returns the list's count after the call, earlier elements included. A folder that cannot be listed appends
// nothing and reports nothing.
int32_t ListFilesInto(Text& directory, const Text& pattern, FileNameList& list, bool withPath);

// Handles the UI thread's pending window messages when keyboard or mouse-button input is waiting; otherwise
// returns at once. Never waits, leaves a quit request queued.
void PumpEventsIfInput();
