#include "platform/files.h"

#include <windows.h>

bool PathExists(const Text& path)
{
    if (path.empty()) return false;
    return GetFileAttributesW(ToWide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool FileExists(const Text& path)
{
    if (path.empty()) return false;
    DWORD attributes = GetFileAttributesW(ToWide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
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
    HANDLE file = CreateFileW(ToWide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    handle_ = file;
    return true;
}

bool WriteOnlyFile::Write(const void* data, uint32_t size)
{
    DWORD written = 0;
    return WriteFile(static_cast<HANDLE>(handle_), data, size, &written, nullptr) && written == size;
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

void WriteOnlyFile::Close()
{
    if (handle_) CloseHandle(static_cast<HANDLE>(handle_));
    handle_ = nullptr;
}
