/*
 * Converts installer texts to and from UTF-16 with code page 936 fixed. It also walks GBK bytes by
 * character, so a trail byte is never taken for a separator. Each conversion first asks the system
 * for the length, then converts into a buffer of exactly that size.
 */
#include "platform/text.h"

#include <windows.h>

static const UINT kTextCodePage = 936;

std::wstring ToWide(const Text& text)
{
    if (text.empty()) return std::wstring();
    // The first call has no output buffer and only yields the needed length. When it fails, n is 0
    // and the result is empty.
    int n = MultiByteToWideChar(kTextCodePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    if (n > 0) MultiByteToWideChar(kTextCodePage, 0, text.data(), static_cast<int>(text.size()), &wide[0], n);
    return wide;
}

Text FromWide(const wchar_t* wide)
{
    return wide ? FromWide(std::wstring(wide)) : Text();
}

Text FromWide(const std::wstring& wide)
{
    if (wide.empty()) return Text();
    int n = WideCharToMultiByte(kTextCodePage, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                nullptr);
    Text text(static_cast<size_t>(n), '\0');
    if (n > 0)
        WideCharToMultiByte(kTextCodePage, 0, wide.data(), static_cast<int>(wide.size()), &text[0], n, nullptr,
                            nullptr);
    return text;
}

bool IsGbkLeadByte(unsigned char byte)
{
    return byte >= 0x81 && byte <= 0xFE;
}

size_t CharacterLengthAt(const Text& text, size_t i)
{
    return IsGbkLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
}

size_t FindLastSeparator(const Text& text)
{
    size_t found = Text::npos;
    // Stepping by character passes over a 0x5C trail byte, as in D7 5C, without recording it.
    for (size_t i = 0; i < text.size(); i += CharacterLengthAt(text, i))
        if (text[i] == '\\') found = i;
    return found;
}

bool EndsWithSeparator(const Text& text)
{
    // For the bytes D7 5C, FindLastSeparator gives npos, not 1, so the result is false.
    return !text.empty() && FindLastSeparator(text) == text.size() - 1;
}
