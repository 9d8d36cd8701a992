#include "install/worker.h"

#include "install/extract.h"
#include "install/paths.h"
#include "payload/payload.h"
#include "platform/files.h"
#include "platform/kit/kit.h"
#include "platform/runtime.h"

namespace {

// The window's ZIP object: each value it raises is handled on the UI thread while the worker waits.
ZipObject WindowZipObject()
{
    return ZipObject{[](int32_t value) {
        RunOnUiThread([value] { RaiseControlEvent("ZIP压缩1", ControlEvent::ZipProgress, value); });
    }};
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
    const ZipObject zip = WindowZipObject();

    // Only the archive this installer carries is unpacked: the staged file is held against writers from the
    // check until the extraction has read it, so nothing can put other bytes in its place meanwhile. Any
    // other file there is treated like an archive that fails the check.
    WriteDeniedFile staged;
    const EmbeddedPayload& builtin = BuiltinArchive();
    if (!staged.Open(archive) || !staged.HoldsExactly(builtin.Bytes(), static_cast<size_t>(builtin.byteCount))) {
        zip.raiseProgress(0);
        return;
    }
    ZipExtract(zip, archive, directory);
}
