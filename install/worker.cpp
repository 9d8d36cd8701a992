#include "install/worker.h"

#include "install/extract.h"
#include "install/failure.h"
#include "install/paths.h"
#include "payload/payload.h"
#include "platform/files.h"
#include "platform/kit/kit.h"
#include "platform/runtime.h"

namespace {

using Item = InstallFailure::Item;
using Cause = InstallFailure::Cause;

// The window's ZIP object: each value it raises is handled on the UI thread while the worker waits.
ZipObject WindowZipObject()
{
    return ZipObject{[](int32_t value) {
        RunOnUiThread([value] { RaiseControlEvent("ZIP压缩1", ControlEvent::ZipProgress, value); });
    }};
}

// The staged file held against writers, once it holds exactly the archive this installer carries: from then on
// nothing can put other bytes in its place until the extraction has read it.
bool HoldBuiltinArchive(WriteDeniedFile& staged, const Text& archive, InstallFailure& failure)
{
    const EmbeddedPayload& builtin = BuiltinArchive();
    if (!staged.Open(archive))
        return Fails(failure, Item::StagedArchive, archive, Cause::SystemError, LastSystemError());
    if (staged.HoldsExactly(builtin.Bytes(), static_cast<size_t>(builtin.byteCount))) return true;
    staged.Close();
    return Fails(failure, Item::StagedArchive, archive, Cause::NotTheBuiltinArchive);
}

// Writes the built-in archive to the staged path afresh; a copy that could not be written whole is removed.
bool StageBuiltinArchive(const Text& archive, InstallFailure& failure)
{
    const EmbeddedPayload& builtin = BuiltinArchive();
    WriteOnlyFile file;
    const uint32_t size = builtin.byteCount > 0 ? static_cast<uint32_t>(builtin.byteCount) : 0;
    if (file.Create(archive) && file.Write(builtin.Bytes(), size) && file.Close()) return true;
    const uint32_t error = LastSystemError();
    file.Discard();
    return Fails(failure, Item::StagedArchive, archive, Cause::SystemError, error);
}

// Unpacks the archive this installer carries from its staged copy, which is staged afresh when it is missing or
// holds other bytes (the staging on the welcome step may have failed, or the file been replaced since). True
// when the whole tree is on disk; false, with what failed, otherwise. Holds nothing once it has returned.
bool InstallFromStagedArchive(const Text& archive, const Text& directory, InstallFailure& failure)
{
    WriteDeniedFile staged;
    if (!HoldBuiltinArchive(staged, archive, failure) &&
        !(StageBuiltinArchive(archive, failure) && HoldBuiltinArchive(staged, archive, failure)))
        return false;
    return ZipExtract(WindowZipObject(), archive, directory, failure) == 1;
}

}  // namespace

void ExtractThreadEntry()
{
    ExtractArchiveWorker();
}

void ExtractArchiveWorker()
{
    const Text archive = StagedArchivePath();
    const Text directory = InstallDirectory();
    InstallFailure failure;
    if (!InstallFromStagedArchive(archive, directory, failure))
        RunOnUiThread([&failure] { OnInstallFailed(failure); });
}
