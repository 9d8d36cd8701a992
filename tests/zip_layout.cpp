/*
 * Reads a ZIP central directory straight from the bytes. It takes the end record from the file's
 * last 22 bytes, then walks the stated number of central headers from the stated offset, copying
 * each header's fields, name and extra bytes into a record. readable is set only if that walk ends
 * exactly at the end record.
 */
#include "tests/zip_layout.h"

namespace testsupport {

CentralDirectory ReadCentralDirectory(const Bytes& zip)
{
    CentralDirectory directory;
    if (zip.size() < 22) return directory;
    const size_t end = zip.size() - 22;
    // A trailing archive comment or a wrong signature here leaves the result unreadable, with no
    // records.
    if (U32(zip, end) != 0x06054B50u) return directory;
    directory.endRecord = end;
    directory.centralSize = U32(zip, end + 12);
    directory.centralOffset = U32(zip, end + 16);
    const uint32_t count = U16(zip, end + 10);
    size_t at = directory.centralOffset;
    for (uint32_t i = 0; i < count; ++i) {
        // A short or mis-signed header stops the walk early, keeping only the records read so far.
        if (at + 46 > end || U32(zip, at) != 0x02014B50u) return directory;
        CentralRecord r;
        r.at = at;
        r.madeBy = U16(zip, at + 4);
        r.needed = U16(zip, at + 6);
        r.flags = U16(zip, at + 8);
        r.method = U16(zip, at + 10);
        r.time = U16(zip, at + 12);
        r.date = U16(zip, at + 14);
        r.crc = U32(zip, at + 16);
        r.packedSize = U32(zip, at + 20);
        r.size = U32(zip, at + 24);
        const uint32_t nameLength = U16(zip, at + 28), extraLength = U16(zip, at + 30);
        r.commentLength = U16(zip, at + 32);
        r.diskStart = U16(zip, at + 34);
        r.internal = U16(zip, at + 36);
        r.external = U32(zip, at + 38);
        r.offset = U32(zip, at + 42);
        at += 46;
        if (at + nameLength + extraLength + r.commentLength > end) return directory;
        r.name.assign(reinterpret_cast<const char*>(&zip[at]), nameLength);
        r.extra.assign(zip.begin() + at + nameLength, zip.begin() + at + nameLength + extraLength);
        at += nameLength + extraLength + r.commentLength;
        directory.records.push_back(r);
    }
    // readable is also false when the headers stop short of the end record or overrun it.
    directory.readable = at == end;
    return directory;
}

}  // namespace testsupport
