#include "platform/directory_search.h"

#include <windows.h>

struct FileSearch::Found {
    WIN32_FIND_DATAW data;
};

FileSearch::FileSearch(const Text& searchPath) : found_(new Found{})
{
    HANDLE search = FindFirstFileW(ToWide(searchPath).c_str(), &found_->data);
    if (search == INVALID_HANDLE_VALUE) return;
    handle_ = search;
    hasEntry_ = true;
    TakeFirstFileFromHere();
}

FileSearch::~FileSearch()
{
    Release();
    delete found_;
}

void FileSearch::Next()
{
    if (!hasEntry_) return;
    hasEntry_ = FindNextFileW(handle_, &found_->data) != FALSE;
    TakeFirstFileFromHere();
}

// Passes over folders ("." and ".." among them) until the search stands on a file or has run out.
void FileSearch::TakeFirstFileFromHere()
{
    while (hasEntry_ && (found_->data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        hasEntry_ = FindNextFileW(handle_, &found_->data) != FALSE;
    if (hasEntry_)
        name_ = FromWide(found_->data.cFileName);
    else
        Release();
}

void FileSearch::Release()
{
    if (handle_) FindClose(handle_);
    handle_ = nullptr;
}
