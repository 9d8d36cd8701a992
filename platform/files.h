#pragma once
// File-system operations on texts in code page 936: each converts its path once and calls the W function.
#include <cstddef>
#include <cstdint>

#include "platform/text.h"

// True when the path names an existing folder or file (the empty path never exists).
bool PathExists(const Text& path);
// True when the path names an existing file (not a folder).
bool FileExists(const Text& path);
// Creates one folder; its parent must exist.
bool CreateFolder(const Text& path);
// Clears the read-only, hidden, system and archive attributes of an existing file or folder.
bool SetNormalAttributes(const Text& path);
// Opens the file for reading (others may read it too) and reads exactly `size` bytes from its start.
bool ReadFileStart(const Text& path, void* buffer, size_t size);

// A file created (or truncated) for writing only and shared with nobody while it is open.
class WriteOnlyFile {
public:
    WriteOnlyFile() = default;
    ~WriteOnlyFile() { Close(); }
    WriteOnlyFile(const WriteOnlyFile&) = delete;
    WriteOnlyFile& operator=(const WriteOnlyFile&) = delete;

    bool Create(const Text& path);
    // Writes all `size` bytes at the current end.
    bool Write(const void* data, uint32_t size);
    // Sets the creation, last-access and last-write times from an MS-DOS date (high word) and time (low word)
    // read as local time.
    bool SetTimesFromDos(uint32_t dosDateTime);
    void Close();
    bool IsOpen() const { return handle_ != nullptr; }

private:
    void* handle_ = nullptr;
};
