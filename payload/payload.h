#pragma once
#include "platform/embedded_block.h"

// The installer's four built-in blocks. Each sits in its own object (see CMakeLists.txt), so a program carries
// only the blocks it uses.
extern "C" const EmbeddedPayload quellorin_archive_block;
extern "C" const EmbeddedPayload quellorin_tool_block;
extern "C" const EmbeddedPayload quellorin_skin_block;
extern "C" const EmbeddedPayload quellorin_windef_block;

inline const EmbeddedPayload& BuiltinArchive() { return quellorin_archive_block; }
inline const EmbeddedPayload& BuiltinCaptureTool() { return quellorin_tool_block; }
inline const EmbeddedPayload& SkinPicture() { return quellorin_skin_block; }
// The window definition: our own text format in code page 936, parsed at start-up.
inline const EmbeddedPayload& WindowDefinitionBlock() { return quellorin_windef_block; }
