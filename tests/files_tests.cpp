// The platform's file and shell wrappers that the steps rely on, on real files: writing a block to a file,
// holding a file against writers while checking what it holds, and the temporary folder.
#include <doctest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/shell.h"
#include "tests/doctest_strings.h"
#include "tests/own_definition.h"
#include "tests/support.h"

using testsupport::NewScratchFolder;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

namespace {

using Bytes = std::vector<unsigned char>;

// Existing-file cases append 64 'x' to these 16 bytes, giving an 80-byte file that is longer than
// either payload, so any failure to truncate shows up.
const Bytes kOld = {'o', 'l', 'd', ' ', 'c', 'o', 'n', 't', 'e', 'n', 't', ' ', 'h', 'e', 'r', 'e'};

Text Narrow(const std::wstring& path)
{
    // Converts the wide scratch path into the Text type that the platform functions take.
    return FromWide(path);
}

}  // namespace

TEST_CASE("WriteBytesToFile: one write of the block, created or truncated; false when the file cannot be had")
{
    const owndefinition::Block block(std::string("the block's bytes"));
    // Holds an empty payload, used to check that writing nothing truncates an existing file to 0
    // bytes.
    const owndefinition::Block empty(std::string(), 1);
    // A copy of the payload's bytes, used to compare with what lands on disk.
    const Bytes blockBytes(block.Payload().Bytes(), block.Payload().Bytes() + block.Payload().byteCount);
    struct Case {
        std::string what;
        bool existsBefore;
        bool heldOpenElsewhere;
        bool emptyBlock;
        bool expected;
    };
    const Case cases[] = {
        {"a new file", false, false, false, true},
        {"an existing longer file is truncated", true, false, false, true},
        {"an empty block truncates to nothing", true, false, true, true},
        {"a file held open elsewhere stays as it was", true, true, false, false},
    };
    for (const Case& c : cases) {
        CAPTURE(c.what);
        // A fresh scratch folder per case keeps files from one case out of the next.
        const std::wstring path = NewScratchFolder(L"write-bytes") + L"\\Vantrel.zip";
        if (c.existsBefore) {
            Bytes longer = kOld;
            longer.insert(longer.end(), 64, 'x');
            REQUIRE(WriteFileBytes(path, longer.data(), longer.size()));
        }
        // Captured so that a failed write can be shown to have left the file exactly as it was.
        const Bytes before = ReadFileBytes(path);
        HANDLE other = INVALID_HANDLE_VALUE;
        if (c.heldOpenElsewhere)
            other = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        CHECK(WriteBytesToFile(Narrow(path), c.emptyBlock ? empty.Payload() : block.Payload()) == c.expected);
        if (other != INVALID_HANDLE_VALUE) CloseHandle(other);
        const Bytes after = ReadFileBytes(path);
        // On success the 80 bytes before must become exactly the 17 payload bytes, or 0 bytes for
        // the empty block.
        if (!c.expected)
            CHECK(after == before);
        else
            CHECK(after == (c.emptyBlock ? Bytes() : blockBytes));
    }
}

TEST_CASE("WriteBytesToFile touches nothing for an empty name or a missing folder")
{
    const owndefinition::Block block(std::string("bytes"));
    const std::wstring folder = NewScratchFolder(L"write-bytes-missing");
    CHECK_FALSE(WriteBytesToFile("", block.Payload()));
    CHECK_FALSE(WriteBytesToFile(Narrow(folder + L"\\no such folder\\Vantrel.zip"), block.Payload()));
    // Neither the empty name nor the missing subfolder may leave anything behind, not even a
    // created folder.
    CHECK(testsupport::FilesBelow(folder).empty());
}

TEST_CASE("a file held against writers: its bytes are checked exactly, and nobody can replace it meanwhile")
{
    const std::wstring path = NewScratchFolder(L"held") + L"\\Vantrel.zip";
    const std::string content = "PK\x03\x04 the staged archive";
    REQUIRE(WriteFileBytes(path, content.data(), content.size()));
    const auto bytes = reinterpret_cast<const unsigned char*>(content.data());

    WriteDeniedFile held;
    REQUIRE(held.Open(Narrow(path)));
    CHECK(held.HoldsExactly(bytes, content.size()));
    // Expecting one byte fewer than the file holds must fail, so HoldsExactly compares the length
    // as well as the bytes.
    CHECK_FALSE(held.HoldsExactly(bytes, content.size() - 1));  // one byte more on disk
    std::string changed = content;
    // Flipping the lowest bit of the last byte keeps the length but changes the content.
    changed.back() ^= 1;
    CHECK_FALSE(held.HoldsExactly(reinterpret_cast<const unsigned char*>(changed.data()), changed.size()));

    // Others may read it, but not write, replace or delete it.
    HANDLE reader = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    CHECK(reader != INVALID_HANDLE_VALUE);
    if (reader != INVALID_HANDLE_VALUE) CloseHandle(reader);
    // The writer itself offers full read and write sharing, so its failure can only come from the
    // held handle denying write sharing.
    HANDLE writer = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                CREATE_ALWAYS, 0, nullptr);
    CHECK(writer == INVALID_HANDLE_VALUE);
    if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
    // Deletion fails because the held handle does not share delete access.
    CHECK_FALSE(DeleteFileW(path.c_str()));
    held.Close();

    // After Close the file still holds what was written, so holding it never changed it.
    CHECK(ReadFileBytes(path) == Bytes(content.begin(), content.end()));
    WriteDeniedFile missing;
    // Opening a path that does not exist fails.
    CHECK_FALSE(missing.Open(Narrow(path + L".none")));
}

TEST_CASE("the temporary folder comes from the system, always ending in a backslash")
{
    // The folder name mixes non-ASCII characters and a space, so the result must survive the
    // conversion from wide characters to Text.
    const std::wstring folder = NewScratchFolder(L"temp-folder") + L"\\临时 folder";
    REQUIRE(CreateDirectoryW(folder.c_str(), nullptr));
    wchar_t saved[MAX_PATH] = {};
    // The old TMP is saved so it can be restored after the check.
    GetEnvironmentVariableW(L"TMP", saved, MAX_PATH);
    SetEnvironmentVariableW(L"TMP", folder.c_str());
    CHECK(GetSpecialFolder(kTemporaryFolder) == Narrow(folder + L"\\"));
    SetEnvironmentVariableW(L"TMP", saved);
    // An unknown folder id gives an empty result.
    CHECK(GetSpecialFolder(12345).empty());
}
