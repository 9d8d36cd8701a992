/*
 * Builds the staging path from the temporary folder, and reads the install directory from the path
 * box on the UI thread.
 */
#include "install/paths.h"

#include "platform/kit/kit.h"
#include "platform/runtime.h"
#include "platform/shell.h"

Text StagedArchivePath()
{
    return GetSpecialFolder(kTemporaryFolder) + "/Vantrel.zip";
}

Text InstallDirectory()
{
    Text directory;
    RunOnUiThread([&directory] { directory = ReadControlProperty("编辑框EX1", EditboxExProperty::Text).text; });
    return directory;
}
