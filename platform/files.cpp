#include "platform/files.h"

#include <windows.h>

#include <cstring>

namespace {

// Fails with the given system code as the thread's last error.
bool Fail(DWORD error)
{
    SetLastError(error);
    return false;
}

DWORD AttributesOf(const Text& path)
{
    if (path.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_FILE_ATTRIBUTES;
    }
    return GetFileAttributesW(ToWide(path).c_str());
}

}  // namespace

uint32_t LastSystemError()
{
    return GetLastError();
}

bool PathExists(const Text& path)
{
    return AttributesOf(path) != INVALID_FILE_ATTRIBUTES;
}

bool FileExists(const Text& path)
{
    const DWORD attributes = AttributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const Text& path)
{
    const DWORD attributes = AttributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool CreateFolder(const Text& path)
{
    return CreateDirectoryW(ToWide(path).c_str(), nullptr) != FALSE;
}

bool SetNormalAttributes(const Text& path)
{
    return SetFileAttributesW(ToWide(path).c_str(), FILE_ATTRIBUTE_NORMAL) != FALSE;
}

bool ReadFileStart(const Text& path, void* buffer, size_t size)
{
    HANDLE file = CreateFileW(ToWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD got = 0;
    BOOL ok = ReadFile(file, buffer, static_cast<DWORD>(size), &got, nullptr);
    CloseHandle(file);
    return ok && got == size;
}

bool WriteOnlyFile::Create(const Text& path)
{
    Close();
    path_.clear();
    std::wstring wide = ToWide(path);
    HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    handle_ = file;
    path_ = std::move(wide);
    return true;
}

bool WriteOnlyFile::Write(const void* data, uint32_t size)
{
    DWORD written = 0;
    if (!WriteFile(static_cast<HANDLE>(handle_), data, size, &written, nullptr)) return false;
    return written == size || Fail(ERROR_DISK_FULL);
}

bool WriteOnlyFile::SetTimesFromDos(uint32_t dosDateTime)
{
    FILETIME local, utc;
    if (!DosDateTimeToFileTime(static_cast<WORD>(dosDateTime >> 16), static_cast<WORD>(dosDateTime & 0xFFFF),
                               &local) ||
        !LocalFileTimeToFileTime(&local, &utc))
        return false;
    return SetFileTime(static_cast<HANDLE>(handle_), &utc, &utc, &utc) != FALSE;
}

bool WriteOnlyFile::Close()
{
    HANDLE file = static_cast<HANDLE>(handle_);
    handle_ = nullptr;
    return !file || CloseHandle(file);
}

void WriteOnlyFile::Discard()
{
    const DWORD error = GetLastError();
    Close();
    if (!path_.empty()) DeleteFileW(path_.c_str());
    path_.clear();
    SetLastError(error);
}

bool WriteBytesToFile(const Text& fileName, const EmbeddedPayload& block)
{
    if (fileName.empty()) return false;
    HANDLE file = CreateFileW(ToWide(fileName).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool written = true;
    if (block.byteCount > 0) {
        const DWORD count = static_cast<DWORD>(block.byteCount);
        DWORD done = 0;
        written = WriteFile(file, block.Bytes(), count, &done, nullptr) && done == count;
    }
    const bool closed = CloseHandle(file) != FALSE;
    return written && closed;
}

bool WriteDeniedFile::Open(const Text& path)
{
    Close();
    HANDLE file = CreateFileW(ToWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    handle_ = file;
    return true;
}

bool WriteDeniedFile::HoldsExactly(const unsigned char* bytes, size_t size) const
{
    HANDLE file = static_cast<HANDLE>(handle_);
    LARGE_INTEGER length;
    if (!file || !GetFileSizeEx(file, &length) || static_cast<unsigned long long>(length.QuadPart) != size)
        return false;
    if (size == 0) return true;
    // Compared through a read-only view: no copy of the file's bytes is made.
    HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (!mapping) return false;
    const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
    const bool same = view && std::memcmp(view, bytes, size) == 0;
    if (view) UnmapViewOfFile(view);
    CloseHandle(mapping);
    return same;
}

void WriteDeniedFile::Close()
{
    if (handle_) CloseHandle(static_cast<HANDLE>(handle_));
    handle_ = nullptr;
}
