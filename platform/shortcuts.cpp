/*
 * Builds shell link files through the shell's COM link object. CreateShortcut converts each code
 * page 936 text to UTF-16, fills the link's fields, and saves the link through its file interface
 * under the name ShortcutFileName picks.
 */
#include "platform/shortcuts.h"

#include <windows.h>
#include <shlobj.h>

Text ShortcutFileName(const Text& shortcutPath)
{
    const size_t separator = FindLastSeparator(shortcutPath);
    // The dot search starts after the last separator, so a dot in a folder name does not count: in
    // "C:\a.b\Go" the separator is at 6, the search starts at 7 and finds no dot, giving
    // "C:\a.b\Go.lnk".
    const size_t lastComponent = separator == Text::npos ? 0 : separator + 1;
    // A "." can never be the trail byte of a code page 936 character (those start at 0x40), so a byte search
    // is exact.
    if (shortcutPath.find('.', lastComponent) != Text::npos) return shortcutPath;
    return shortcutPath + ".lnk";
}

bool CreateShortcut(const Text& shortcutPath, const Text& target, const Text& description, const Text& arguments,
                    const Text& workingDirectory)
{
    IShellLinkW* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link))))
        return false;
    IPersistFile* file = nullptr;
    if (FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        link->Release();
        return false;
    }

    // The setters' results are not checked; only the save decides the return value.
    link->SetPath(ToWide(target).c_str());
    link->SetShowCmd(SW_SHOW);
    if (!description.empty()) link->SetDescription(ToWide(description).c_str());
    if (!arguments.empty()) link->SetArguments(ToWide(arguments).c_str());
    if (!workingDirectory.empty()) link->SetWorkingDirectory(ToWide(workingDirectory).c_str());
    // TRUE makes the saved file the link object's current file.
    const bool saved = SUCCEEDED(file->Save(ToWide(ShortcutFileName(shortcutPath)).c_str(), TRUE));

    file->Release();
    link->Release();
    return saved;
}
