#pragma once
#include <cstdint>

// A block of bytes carried by a program: a dimension count (always 1), a byte count, then the bytes.
// Blocks are read-only and used in place; consumers take the count from the header.
struct EmbeddedPayload {
    int32_t dimensions;
    int32_t byteCount;
    const unsigned char* Bytes() const { return reinterpret_cast<const unsigned char*>(this + 1); }
};
