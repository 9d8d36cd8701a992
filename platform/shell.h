#pragma once
// The shell's services on texts in code page 936: special folders and the folder dialog.
#include "platform/text.h"

// Folder numbers of GetSpecialFolder.
enum SpecialFolder { kDesktopFolder = 3, kTemporaryFolder = 11 };

// A new text with the folder's path, ending in "\": for kTemporaryFolder the temporary folder, for
// kDesktopFolder the user's desktop directory (not created when missing). The empty text when the system
// yields no path, or one that does not fit in 260 bytes of code page 936 with its terminating zero.
Text GetSpecialFolder(int folder);

// Shows the shell's modal folder dialog: the prompt above the folder tree, an edit field to type a folder
// name, the tree rooted at the desktop with nothing preselected, folders only unless includeFiles. Its owner
// is the active window; every top-level window of the program is disabled while it is open and gets its
// state back after. Returns the chosen folder's file-system path, or the empty text when the dialog was
// cancelled or failed, or the chosen item has no file-system path.
Text BrowseForFolder(const Text& prompt, bool includeFiles = false);

// Hands the address to the shell's "open" action (for a web address, the user's default browser), shown
// normally, with no parameters and no directory. Whatever the shell shows is owned by the top-level window
// titled "Microsoft Internet Explorer" when there is one. Waits for nothing and reports nothing.
void OpenWebAddress(const Text& address);
