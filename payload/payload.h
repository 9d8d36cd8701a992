#pragma once
#include <cstdint>

// A block of bytes built into the executable: a dimension count (always 1), a byte count, then the bytes.
// Blocks are read-only and used in place; consumers take the count from the header.
struct EmbeddedPayload {
    int32_t dimensions;
    int32_t byteCount;
    const unsigned char* Bytes() const { return reinterpret_cast<const unsigned char*>(this + 1); }
};

// Each block sits in its own object (see CMakeLists.txt), so a program carries only the blocks it uses.
extern "C" const EmbeddedPayload quellorin_archive_block;
extern "C" const EmbeddedPayload quellorin_tool_block;
extern "C" const EmbeddedPayload quellorin_skin_block;
extern "C" const EmbeddedPayload quellorin_windef_block;

inline const EmbeddedPayload& BuiltinArchive() { return quellorin_archive_block; }
inline const EmbeddedPayload& BuiltinCaptureTool() { return quellorin_tool_block; }
inline const EmbeddedPayload& SkinPicture() { return quellorin_skin_block; }
// The window definition: our own text format in code page 936, parsed at start-up.
inline const EmbeddedPayload& WindowDefinitionBlock() { return quellorin_windef_block; }
