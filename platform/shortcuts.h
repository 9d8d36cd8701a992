#pragma once
// Desktop shortcuts: shell link files (.lnk) written through the shell's link object.
#include "platform/text.h"

// Saves a shell link to `target` that holds the target path and the show command SW_SHOW (5). The description,
// the arguments and the working directory are stored only when given (not empty); nothing else is ever set
// (no icon, no hot key). The file is `shortcutPath` with ".lnk" appended when the part after its last "\"
// holds no "."; the target is stored as the text it is. True when the file was saved.
// Needs COM initialised on the calling thread (the run time does so on the UI thread).
bool CreateShortcut(const Text& shortcutPath, const Text& target, const Text& description = Text(),
                    const Text& arguments = Text(), const Text& workingDirectory = Text());

// The file name CreateShortcut saves to for the given shortcut path.
Text ShortcutFileName(const Text& shortcutPath);
