#include "platform/zip_reader.h"

#include <windows.h>

#include <unzip.h>
#include <iowin32.h>  // after unzip.h, which brings the declarations it needs

static unzFile Handle(void* file)
{
    return static_cast<unzFile>(file);
}

bool ZipReader::Open(const Text& path)
{
    Close();
    zlib_filefunc64_def functions;
    fill_win32_filefunc64W(&functions);  // reading: GENERIC_READ shared with FILE_SHARE_READ only
    std::wstring widePath = ToWide(path);
    file_ = unzOpen2_64(widePath.c_str(), &functions);
    return file_ != nullptr;
}

void ZipReader::Close()
{
    if (file_) unzClose(Handle(file_));
    file_ = nullptr;
}

bool ZipReader::GoToFirstEntry()
{
    unz_global_info64 global;
    if (unzGetGlobalInfo64(Handle(file_), &global) != UNZ_OK || global.number_entry == 0) return false;
    return unzGoToFirstFile(Handle(file_)) == UNZ_OK;
}

bool ZipReader::GoToNextEntry()
{
    return unzGoToNextFile(Handle(file_)) == UNZ_OK;
}

bool ZipReader::ReadEntryInfo(ZipEntryInfo& info)
{
    unz_file_info64 header;
    char name[512];
    if (unzGetCurrentFileInfo64(Handle(file_), &header, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    if (header.size_filename <= sizeof name) {
        info.name.assign(name, header.size_filename);
    } else {
        info.name.resize(header.size_filename);
        if (unzGetCurrentFileInfo64(Handle(file_), &header, &info.name[0], static_cast<uLong>(info.name.size()),
                                    nullptr, 0, nullptr, 0) != UNZ_OK)
            return false;
    }
    info.externalAttributes = static_cast<uint32_t>(header.external_fa);
    info.dosDateTime = static_cast<uint32_t>(header.dosDate);
    info.method = static_cast<uint16_t>(header.compression_method);
    return true;
}

LocalHeaderCheck ZipReader::CheckLocalHeader(void* scratch, uint32_t scratchSize)
{
    // A raw open reads and compares the local header without starting the inflater.
    int opened = unzOpenCurrentFile2(Handle(file_), nullptr, nullptr, 1);
    if (opened == UNZ_INTERNALERROR) return LocalHeaderCheck::OutOfMemory;
    if (opened != UNZ_OK) return LocalHeaderCheck::Fails;
    LocalHeaderCheck result = LocalHeaderCheck::Agrees;
    int rest = unzGetLocalExtrafield(Handle(file_), nullptr, 0);
    while (rest > 0) {
        unsigned piece = static_cast<unsigned>(rest) < scratchSize ? static_cast<unsigned>(rest) : scratchSize;
        int got = unzGetLocalExtrafield(Handle(file_), scratch, piece);
        if (got <= 0) {
            result = LocalHeaderCheck::Fails;
            break;
        }
        rest -= got;
    }
    unzCloseCurrentFile(Handle(file_));
    return result;
}

bool ZipReader::OpenEntryData()
{
    return unzOpenCurrentFile(Handle(file_)) == UNZ_OK;
}

int32_t ZipReader::ReadEntryData(void* buffer, uint32_t size)
{
    return unzReadCurrentFile(Handle(file_), buffer, size);
}

void ZipReader::CloseEntryData()
{
    unzCloseCurrentFile(Handle(file_));
}
