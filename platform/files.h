#pragma once
// File-system operations on texts in code page 936: each converts its path once and calls the W function.
#include <cstddef>
#include <cstdint>

#include "platform/embedded_block.h"
#include "platform/text.h"

// Every operation here that fails leaves the system's code for why as the calling thread's last error, read
// with LastSystemError right after the call.
uint32_t LastSystemError();

// True when the path names an existing folder or file (the empty path never exists).
bool PathExists(const Text& path);
// True when the path names an existing file (not a folder).
bool FileExists(const Text& path);
// True when the path names an existing folder (not a file).
bool FolderExists(const Text& path);
// Creates one folder; its parent must exist.
bool CreateFolder(const Text& path);
// Clears the read-only, hidden, system and archive attributes of an existing file or folder.
bool SetNormalAttributes(const Text& path);
// Opens the file for reading (others may read it too) and reads exactly `size` bytes from its start.
bool ReadFileStart(const Text& path, void* buffer, size_t size);

// Writes the block's bytes to the file in one write, straight from where the block lies: created when missing,
// truncated when present, opened for writing only with normal attributes and shared with nobody while it is
// open. A block whose byte count is 0 or less writes nothing.
// False, without touching anything, for the empty name or when the file cannot be opened (no folder, access
// denied, a read-only, hidden or system file, a file held open elsewhere); false, with the file keeping what
// was written, when the write is short or the close fails. Shows no message.
bool WriteBytesToFile(const Text& fileName, const EmbeddedPayload& block);

// A file held open for reading while nobody else may write to it: what it holds cannot change, nor can it be
// replaced, until Close.
class WriteDeniedFile {
public:
    WriteDeniedFile() = default;
    ~WriteDeniedFile() { Close(); }
    WriteDeniedFile(const WriteDeniedFile&) = delete;
    WriteDeniedFile& operator=(const WriteDeniedFile&) = delete;

    // False when the file is missing or someone else has it open for writing.
    bool Open(const Text& path);
    // True when the file holds exactly these bytes, no more and no fewer.
    bool HoldsExactly(const unsigned char* bytes, size_t size) const;
    void Close();

private:
    void* handle_ = nullptr;
};

// A file created (or truncated) for writing only and shared with nobody while it is open.
class WriteOnlyFile {
public:
    WriteOnlyFile() = default;
    ~WriteOnlyFile() { Close(); }
    WriteOnlyFile(const WriteOnlyFile&) = delete;
    WriteOnlyFile& operator=(const WriteOnlyFile&) = delete;

    bool Create(const Text& path);
    // Writes all `size` bytes at the current end (a short write fails as a full disk).
    bool Write(const void* data, uint32_t size);
    // Sets the creation, last-access and last-write times from an MS-DOS date (high word) and time (low word)
    // read as local time.
    bool SetTimesFromDos(uint32_t dosDateTime);
    // False when the system could not finish the file (its last data may not have reached the disk).
    bool Close();
    // Closes the file if open and deletes it: a file that did not come out whole is not left behind. Keeps the
    // thread's last error as it was.
    void Discard();
    bool IsOpen() const { return handle_ != nullptr; }

private:
    void* handle_ = nullptr;
    std::wstring path_;  // of the file Create made, for Discard
};
