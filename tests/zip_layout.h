#pragma once
// The central directory of a ZIP archive read straight from its bytes, independently of the code under test,
// so that tests see every stored field as it is.
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

using Bytes = std::vector<unsigned char>;

inline uint32_t U16(const Bytes& b, size_t at) { return b[at] | (b[at + 1] << 8); }
inline uint32_t U32(const Bytes& b, size_t at) { return U16(b, at) | (U16(b, at + 2) << 16); }
inline uint64_t U64(const Bytes& b, size_t at) { return U32(b, at) | (uint64_t(U32(b, at + 4)) << 32); }

struct CentralRecord {
    std::string name;  // as stored: code page 936, "/" separators
    uint32_t madeBy = 0, needed = 0, flags = 0, method = 0, time = 0, date = 0, crc = 0, packedSize = 0, size = 0;
    uint32_t commentLength = 0, diskStart = 0, internal = 0, external = 0, offset = 0;
    size_t at = 0;  // where this central header itself lies in the archive
    Bytes extra;
    bool IsFolder() const { return !name.empty() && name.back() == '/'; }
};

// An archive without a comment: the 22-byte end record closes the file.
struct CentralDirectory {
    bool readable = false;  // the end record and every central header were found where they belong
    size_t endRecord = 0;   // offset of the end record
    uint32_t centralOffset = 0, centralSize = 0;
    std::vector<CentralRecord> records;
};

CentralDirectory ReadCentralDirectory(const Bytes& zip);

}  // namespace testsupport
