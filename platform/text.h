#pragma once
#include <string>

// A text of the installer: bytes in code page 936 (GBK). Every caption, path and literal is one.
// Narrow literals are compiled as GBK (-fexec-charset=GBK), so "安装目录" is already a Text.
using Text = std::string;

// Conversions at the boundary to Windows, always through code page 936 whatever the system's ANSI page is.
std::wstring ToWide(const Text& text);
Text FromWide(const std::wstring& wide);
Text FromWide(const wchar_t* wide);

// The code page 936 walk: a lead byte (0x81..0xFE) and the byte after it form one character, so a trail
// byte 0x5C is never a separator nor a quote's escape. Every walk over a text's characters steps with
// CharacterLengthAt.
bool IsGbkLeadByte(unsigned char byte);
// Byte length of the character that starts at offset i (below the text's size): 2 for a lead byte with a
// byte after it, otherwise 1 (a lead byte that ends the text stands alone).
size_t CharacterLengthAt(const Text& text, size_t i);
// Byte offset of the last "\" that stands as a character of its own, or Text::npos.
size_t FindLastSeparator(const Text& text);
// True when the text's last character (not merely its last byte) is "\".
bool EndsWithSeparator(const Text& text);
