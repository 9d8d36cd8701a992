// The welcome step: "安装盒子" stages the archive and brings up the directory step.
#include "install/paths.h"
#include "payload/payload.h"
#include "platform/files.h"
#include "platform/kit.h"
#include "wizard/steps.h"

namespace {

const int kSliderbarPosition = 8;
const int kShapeframeVisible = 10;
const int kLabelVisible = 15;
const int kButtonVisible = 12;

}  // namespace

void OnInstallClicked()
{
    const EmbeddedPayload& archive = BuiltinArchive();
    WriteBytesToFile(StagedArchivePath(), archive.Bytes(), archive.byteCount);

    WriteControlProperty("滑块条EX1", kSliderbarPosition, 333);
    WriteControlProperty("外形框EX1", kShapeframeVisible, 1);
    WriteControlProperty("标签EX5", kLabelVisible, 0);
    WriteControlProperty("按钮_安装", kButtonVisible, 0);
}
