#include "install/paths.h"

#include "platform/kit.h"
#include "platform/runtime.h"
#include "platform/shell.h"

namespace {

const int kEditboxText = 8;

}  // namespace

Text StagedArchivePath()
{
    return GetSpecialFolder(kTemporaryFolder) + "/Vantrel.zip";
}

Text InstallDirectory()
{
    Text directory;
    RunOnUiThread([&directory] { directory = ReadControlProperty("编辑框EX1", kEditboxText).text; });
    return directory;
}
