/*
 * Wraps minizip's unzip handle for walking entries and reading their data. It also keeps a second
 * Win32 handle on the same file to read local headers directly. Open must succeed before any other
 * call. The Go methods set the current entry that ReadEntryInfo, CheckLocalHeader and the
 * entry-data calls work on. CheckLocalHeader opens the entry raw so that minizip exposes the data
 * offset; LocalSizesAgree steps back from that offset to read the 30-byte local header through the
 * second handle.
 */
#include "platform/zip_reader.h"

#include <windows.h>

#include <unzip.h>
#include <iowin32.h>  // after unzip.h, which brings the declarations it needs

static unzFile Handle(void* file)
{
    return static_cast<unzFile>(file);
}

namespace {

const uint32_t kLocalHeaderSignature = 0x04034B50;
const uint32_t kLocalHeaderSize = 30;
const uint32_t kDataDescriptorFlag = 0x0008;  // general-purpose flag bit 3: CRC-32 and sizes follow the data

uint32_t Little16(const unsigned char* at)
{
    return at[0] | (static_cast<uint32_t>(at[1]) << 8);
}

uint32_t Little32(const unsigned char* at)
{
    // Little-endian: the bytes 50 4B 03 04 give 0x04034B50.
    return Little16(at) | (Little16(at + 2) << 16);
}

// Exactly `size` bytes at `offset` of the file, without moving any shared file position.
bool ReadAt(HANDLE file, uint64_t offset, void* buffer, DWORD size)
{
    OVERLAPPED at = {};
    at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    // A short read, as at the end of the file, counts as failure.
    return ReadFile(file, buffer, size, &got, &at) && got == size;
}

}  // namespace

bool ZipReader::Open(const Text& path)
{
    // Closing first lets Open be called again on the same reader without keeping the earlier
    // handles.
    Close();
    zlib_filefunc64_def functions;
    fill_win32_filefunc64W(&functions);  // reading: GENERIC_READ shared with FILE_SHARE_READ only
    std::wstring widePath = ToWide(path);
    file_ = unzOpen2_64(widePath.c_str(), &functions);
    if (!file_) return false;
    HANDLE headers = CreateFileW(widePath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (headers == INVALID_HANDLE_VALUE) {
        // Close also releases the minizip handle already opened, so a failed Open leaves both
        // members null.
        Close();
        return false;
    }
    headers_ = headers;
    return true;
}

void ZipReader::Close()
{
    if (file_) unzClose(Handle(file_));
    file_ = nullptr;
    if (headers_) CloseHandle(static_cast<HANDLE>(headers_));
    headers_ = nullptr;
}

uint64_t ZipReader::DeclaredEntryCount()
{
    unz_global_info64 global;
    return unzGetGlobalInfo64(Handle(file_), &global) == UNZ_OK ? global.number_entry : 0;
}

bool ZipReader::GoToFirstEntry()
{
    // When the end record declares no entries, the result is false without asking minizip to move.
    if (DeclaredEntryCount() == 0) return false;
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
    // minizip copies at most sizeof name bytes, so a longer name is fetched again straight into
    // info.name, sized to its full length.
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
    info.flags = static_cast<uint16_t>(header.flag);
    info.size = header.uncompressed_size;
    return true;
}

LocalHeaderCheck ZipReader::CheckLocalHeader(void* scratch, uint32_t scratchSize)
{
    // A raw open reads and compares the local header without starting the inflater.
    int opened = unzOpenCurrentFile2(Handle(file_), nullptr, nullptr, 1);
    // minizip returns UNZ_INTERNALERROR when it cannot allocate its per-entry state.
    if (opened == UNZ_INTERNALERROR) return LocalHeaderCheck::OutOfMemory;
    if (opened != UNZ_OK) return LocalHeaderCheck::Fails;
    // minizip lets a local size of 0xFFFFFFFF pass as a ZIP64 marker; compare the fields here as well.
    LocalHeaderCheck result = LocalSizesAgree() ? LocalHeaderCheck::Agrees : LocalHeaderCheck::Fails;
    // With a null buffer, the call gives the count of extra-field bytes left. The loop then drains
    // them in pieces of at most scratchSize: 70 bytes with a 32-byte scratch are read as 32, 32
    // and 6.
    int rest = result == LocalHeaderCheck::Agrees ? unzGetLocalExtrafield(Handle(file_), nullptr, 0) : 0;
    while (rest > 0) {
        unsigned piece = static_cast<unsigned>(rest) < scratchSize ? static_cast<unsigned>(rest) : scratchSize;
        int got = unzGetLocalExtrafield(Handle(file_), scratch, piece);
        if (got <= 0) {
            result = LocalHeaderCheck::Fails;
            break;
        }
        rest -= got;
    }
    // Every path after a successful raw open closes it here, so the entry can be opened again for
    // its data.
    unzCloseCurrentFile(Handle(file_));
    return result;
}

bool ZipReader::LocalSizesAgree()
{
    unz_file_info64 central;
    if (unzGetCurrentFileInfo64(Handle(file_), &central, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    // With the entry open raw, its data begin right after the local header, the name and the extra field.
    const int extraLength = unzGetLocalExtrafield(Handle(file_), nullptr, 0);
    const uint64_t data = unzGetCurrentFileZStreamPos64(Handle(file_));
    // A 10-byte name and a 20-byte extra field put the header 30 + 10 + 20 = 60 bytes before the
    // data.
    const uint64_t headerLength = uint64_t(kLocalHeaderSize) + central.size_filename + uint64_t(extraLength);
    if (extraLength < 0 || data < headerLength) return false;
    unsigned char header[kLocalHeaderSize];
    if (!ReadAt(static_cast<HANDLE>(headers_), data - headerLength, header, sizeof header)) return false;
    // Local header offsets: 6 flags, 14 CRC-32, 18 packed size, 22 unpacked size, 26 name length.
    if (Little32(header) != kLocalHeaderSignature || Little16(header + 26) != central.size_filename) return false;
    // With flag bit 3 set, the local CRC and sizes are not compared; only the signature and the
    // name length are.
    if (Little16(header + 6) & kDataDescriptorFlag) return true;
    return Little32(header + 14) == central.crc && Little32(header + 18) == central.compressed_size &&
           Little32(header + 22) == central.uncompressed_size;
}

bool ZipReader::OpenEntryData()
{
    // This normal (non-raw) open inflates deflated entries, and CloseEntryData's CRC comparison
    // applies to it.
    return unzOpenCurrentFile(Handle(file_)) == UNZ_OK;
}

int32_t ZipReader::ReadEntryData(void* buffer, uint32_t size)
{
    // minizip's count or error code is passed through unchanged.
    return unzReadCurrentFile(Handle(file_), buffer, size);
}

bool ZipReader::CloseEntryData()
{
    return unzCloseCurrentFile(Handle(file_)) == UNZ_OK;
}
