#pragma once
// Reading a ZIP archive on a single disk through minizip: one current entry at a time, reached from the
// first entry one after the other in central-directory order.
#include <cstdint>

#include "platform/text.h"

struct ZipEntryInfo {
    Text name;                    // stored bytes (code page 936, "/" separators)
    uint32_t externalAttributes = 0;
    uint32_t dosDateTime = 0;     // MS-DOS date in the high word, time in the low word
    uint16_t method = 0;
    uint16_t flags = 0;           // general-purpose flags: bit 0 marks an encrypted entry
    uint64_t size = 0;            // unpacked size
};

enum class LocalHeaderCheck { Agrees, Fails, OutOfMemory };

class ZipReader {
public:
    ZipReader() = default;
    ~ZipReader() { Close(); }
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    // Opens the archive for reading, shared with readers only; finds and checks the end record.
    bool Open(const Text& path);
    void Close();
    // The number of entries the end record gives.
    uint64_t DeclaredEntryCount();

    // Make the first (next) entry current by reading its central header; false when there is none or its
    // header cannot be read.
    bool GoToFirstEntry();
    bool GoToNextEntry();
    // The current entry's central header, name included.
    bool ReadEntryInfo(ZipEntryInfo& info);
    // Reads the current entry's local header and extra field and compares the header with the central one
    // (signature, method, name length; CRC-32 and sizes unless flag bit 3). `scratch` receives the extra field.
    // No large-archive (ZIP64) form is accepted: a local size of 0xFFFFFFFF must equal the central size too.
    LocalHeaderCheck CheckLocalHeader(void* scratch, uint32_t scratchSize);

    // The current entry's data, unpacked: stored entries copied, deflated ones inflated.
    bool OpenEntryData();
    // Fills up to `size` bytes; returns the count, 0 at the end of the data, or a negative value on failure.
    int32_t ReadEntryData(void* buffer, uint32_t size);
    // False when all the data were read and their CRC-32 does not match the entry's (or the reader failed).
    bool CloseEntryData();

private:
    // The local header's CRC-32 and sizes equal the central ones (or flag bit 3 defers them to after the data).
    bool LocalSizesAgree();

    void* file_ = nullptr;
    // A second read-only view of the archive (shared with readers only, as minizip's) for the local headers'
    // own fields, which minizip does not hand out.
    void* headers_ = nullptr;
};
