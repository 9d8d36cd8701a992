#pragma once
// Shell link files (.lnk) read back from disk: the header and string data parsed from the file's bytes as the
// published Shell Link format lays them out, and the target as the shell's own link object loads it.
#include <cstdint>
#include <string>

namespace testsupport {

struct ShellLinkFile {
    bool parsed = false;    // the file exists and its header and sections are well formed
    uint32_t flags = 0;     // LinkFlags
    uint32_t showCommand = 0;
    uint16_t hotKey = 0;
    // String data present in the file (each only when its flag is set).
    std::wstring name, relativePath, workingDirectory, arguments, iconLocation;
    std::wstring localBasePath;  // from the link information, when present
    // The target as the shell resolves the link: the path of the item list the shell's link object loads, or
    // without one the link information's path. (That path is kept in the system's ANSI code page and cannot
    // hold every character, so the item list comes first.)
    std::wstring target;

    static const uint32_t kHasLinkTargetIdList = 0x1, kHasLinkInfo = 0x2, kHasName = 0x4,
                          kHasRelativePath = 0x8, kHasWorkingDir = 0x10, kHasArguments = 0x20,
                          kHasIconLocation = 0x40, kIsUnicode = 0x80;
    // Nothing but a target and a show command: no name (description), working folder, arguments, icon or
    // hot key.
    bool HoldsOnlyTargetAndShowCommand() const
    {
        return (flags & (kHasName | kHasWorkingDir | kHasArguments | kHasIconLocation)) == 0 && hotKey == 0 &&
               name.empty() && workingDirectory.empty() && arguments.empty() && iconLocation.empty();
    }
};

ShellLinkFile ReadShellLink(const std::wstring& path);

}  // namespace testsupport
