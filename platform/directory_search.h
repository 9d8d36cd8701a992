#pragma once
// One search of a folder's entries by a wildcard path, yielding only entries that are not folders.
#include "platform/text.h"

class FileSearch {
public:
    // Starts the search for the search path (a folder text followed by a wildcard) and moves to its first
    // entry that is not a folder. A folder that does not exist or cannot be read, a path that names a file and
    // a pattern that matches nothing all yield no entry.
    explicit FileSearch(const Text& searchPath);
    // Releases the search.
    ~FileSearch();
    FileSearch(const FileSearch&) = delete;
    FileSearch& operator=(const FileSearch&) = delete;

    // True while the search stands on an entry.
    bool HasEntry() const { return hasEntry_; }
    // The entry's name, without path, converted to code page 936.
    const Text& Name() const { return name_; }
    // Moves to the next entry that is not a folder; none when the folder holds no further one or the search
    // fails.
    void Next();

private:
    void TakeFirstFileFromHere();
    void Release();

    void* handle_ = nullptr;
    bool hasEntry_ = false;
    Text name_;
    struct Found;
    Found* found_ = nullptr;
};
