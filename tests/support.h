#pragma once
// Small helpers shared by the test programs: Windows paths of build files, scratch folders, file reads.
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// "/work/x/y" -> L"Z:\\work\\x\\y" (Wine maps drive Z: to the Unix root).
std::wstring WinPath(const std::string& unixPath);
// A fresh, empty folder under the build tree's scratch area (or under the Unix folder that the environment
// variable QUELLORIN_SCRATCH names), unique per call; returned as a Windows path without a trailing backslash.
std::wstring NewScratchFolder(const std::wstring& label);
std::vector<unsigned char> ReadFileBytes(const std::wstring& path);
bool WriteFileBytes(const std::wstring& path, const void* data, size_t size);
bool FileExists(const std::wstring& path);
bool FolderExists(const std::wstring& path);
// Every file (not folder) below the folder, at any depth, with its size.
struct FileBelow {
    std::wstring path;
    uint64_t size;
};
std::vector<FileBelow> FilesBelow(const std::wstring& folder);
// Deletes a folder with everything below it (read-only files included).
void RemoveTree(const std::wstring& path);
// UTF-8 for messages of failing checks (a wide string or a captured pointer prints as an address or "{?}").
std::string Utf8(const std::wstring& text);
// A monotonic clock in seconds (the performance counter).
double SecondsNow();

}  // namespace testsupport
