/*
 * Reads a shell link file from disk into a ShellLinkFile. ParseFile walks the raw bytes with
 * ByteReader: it checks the 76-byte header and its class identifier, takes the flags, show command
 * and hot key, skips the item list, takes the local base path from the link information, then
 * reads the string data in flag order. Only a file that parses gets its target from the shell's
 * own link object, with the parsed local base path as the fallback.
 */
#include "tests/shell_link.h"

#include <windows.h>
#include <shlobj.h>

#include <cstring>
#include <vector>

#include "tests/support.h"

namespace testsupport {

namespace {

// Cursor over a borrowed byte vector, which must outlive the reader; U16 and U32 read
// little-endian and yield 0 past the end without moving the cursor.
class ByteReader {
public:
    explicit ByteReader(const std::vector<unsigned char>& bytes) : bytes_(bytes) {}
    bool Has(size_t count) const { return at_ + count <= bytes_.size(); }
    size_t At() const { return at_; }
    void Seek(size_t at) { at_ = at; }
    uint32_t U16()
    {
        if (!Has(2)) return 0;
        const uint32_t value = static_cast<uint32_t>(bytes_[at_] | bytes_[at_ + 1] << 8);
        at_ += 2;
        return value;
    }
    uint32_t U32()
    {
        if (!Has(4)) return 0;
        uint32_t value = 0;
        std::memcpy(&value, &bytes_[at_], 4);
        at_ += 4;
        return value;
    }
    // A counted string of the string data: a character count, then the characters.
    bool CountedString(bool unicode, std::wstring& out)
    {
        if (!Has(2)) return false;
        const size_t count = U16();
        // Unicode characters take two bytes each (a count of 5 covers 10 bytes), which matches the
        // two-byte wchar_t that the memcpy below fills.
        const size_t size = count * (unicode ? 2 : 1);
        if (!Has(size)) return false;
        if (unicode) {
            out.assign(count, L'\0');
            if (count) std::memcpy(&out[0], &bytes_[at_], size);
        } else {
            out = AnsiText(at_, count);
        }
        // Some writers count a terminating zero too.
        while (!out.empty() && out.back() == L'\0') out.pop_back();
        at_ += size;
        return true;
    }
    // A zero-terminated text in the system's ANSI code page starting at the offset.
    std::wstring ZeroTerminated(size_t at) const
    {
        size_t end = at;
        while (end < bytes_.size() && bytes_[end]) ++end;
        return AnsiText(at, end - at);
    }

private:
    std::wstring AnsiText(size_t at, size_t size) const
    {
        if (size == 0) return std::wstring();
        std::wstring wide(size, L'\0');
        const int n = MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<const char*>(&bytes_[at]),
                                          static_cast<int>(size), &wide[0], static_cast<int>(size));
        wide.resize(n > 0 ? static_cast<size_t>(n) : 0);
        return wide;
    }

    const std::vector<unsigned char>& bytes_;
    size_t at_ = 0;
};

const GUID kShellLinkClass = {0x00021401, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

bool ParseFile(const std::vector<unsigned char>& bytes, ShellLinkFile& link)
{
    ByteReader in(bytes);
    // The first field must read 76, and the file must hold at least those 76 header bytes; the
    // class identifier follows at offset 4.
    if (!in.Has(76) || in.U32() != 76) return false;
    GUID linkClass;
    std::memcpy(&linkClass, &bytes[4], sizeof linkClass);
    if (!IsEqualGUID(linkClass, kShellLinkClass)) return false;
    // Flags sit at 20, the show command at 60 and the hot key right after it at 64; the sections
    // begin at 76.
    in.Seek(20);
    link.flags = in.U32();
    in.Seek(60);
    link.showCommand = in.U32();
    link.hotKey = static_cast<uint16_t>(in.U16());
    in.Seek(76);

    if (link.flags & ShellLinkFile::kHasLinkTargetIdList) {
        // Skips exactly size bytes after the two-byte size field, so the item list's contents are
        // never examined.
        const size_t size = in.U16();
        if (!in.Has(size)) return false;
        in.Seek(in.At() + size);
    }
    if (link.flags & ShellLinkFile::kHasLinkInfo) {
        const size_t start = in.At();
        // The block's size counts its own four bytes, hence Has(size - 4) once they are read;
        // sizes below 28 are refused, and the cursor ends at start + size.
        const size_t size = in.U32();
        if (size < 28 || !in.Has(size - 4)) return false;
        in.Seek(start + 8);
        const uint32_t infoFlags = in.U32();
        in.Seek(start + 16);
        const uint32_t localBasePathOffset = in.U32();
        // The path offset counts from the block's start and is used only when bit 1 of the
        // information flags is set and the offset is nonzero.
        if ((infoFlags & 1) && localBasePathOffset) link.localBasePath = in.ZeroTerminated(start + localBasePathOffset);
        in.Seek(start + size);
    }
    const bool unicode = (link.flags & ShellLinkFile::kIsUnicode) != 0;
    const struct {
        uint32_t flag;
        std::wstring* text;
    } strings[] = {{ShellLinkFile::kHasName, &link.name},
                   {ShellLinkFile::kHasRelativePath, &link.relativePath},
                   {ShellLinkFile::kHasWorkingDir, &link.workingDirectory},
                   {ShellLinkFile::kHasArguments, &link.arguments},
                   {ShellLinkFile::kHasIconLocation, &link.iconLocation}};
    // Strings follow one another in this fixed order, each only when its flag is set; one short
    // read fails the parse, though fields filled so far stay in link.
    for (const auto& s : strings)
        if ((link.flags & s.flag) && !in.CountedString(unicode, *s.text)) return false;
    return true;
}

std::wstring TargetByTheShell(const std::wstring& path)
{
    std::wstring target;
    // COM for the call, on a thread that may not have it yet.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    struct ComRelease {
        HRESULT com;
        ~ComRelease()
        {
            if (SUCCEEDED(com)) CoUninitialize();
        }
    } release{com};
    IShellLinkW* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link))))
        return target;
    IPersistFile* file = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        wchar_t buffer[MAX_PATH * 2] = {};
        PIDLIST_ABSOLUTE items = nullptr;
        // Failing to load, to get the item list or to turn it into a path leaves target empty; an
        // obtained list is always freed.
        if (SUCCEEDED(file->Load(path.c_str(), STGM_READ)) && SUCCEEDED(link->GetIDList(&items)) && items) {
            if (SHGetPathFromIDListW(items, buffer)) target = buffer;
            CoTaskMemFree(items);
        }
        file->Release();
    }
    link->Release();
    return target;
}

}  // namespace

ShellLinkFile ReadShellLink(const std::wstring& path)
{
    ShellLinkFile link;
    const std::vector<unsigned char> bytes = ReadFileBytes(path);
    // Empty bytes or a malformed file leave parsed false and target empty.
    link.parsed = !bytes.empty() && ParseFile(bytes, link);
    if (link.parsed) {
        link.target = TargetByTheShell(path);
        if (link.target.empty()) link.target = link.localBasePath;
    }
    return link;
}

}  // namespace testsupport
