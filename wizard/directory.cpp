// The directory step: the path box, its folder dialog, and "下一步" into the install step.
#include "install/worker.h"
#include "platform/kit.h"
#include "platform/shell.h"
#include "platform/threads.h"
#include "wizard/steps.h"

namespace {

const int kEditboxText = 8;
const int kSliderbarPosition = 8;
const int kShapeframeVisible = 10;

}  // namespace

void OnBrowseClicked()
{
    WriteControlProperty("编辑框EX1", kEditboxText, BrowseForFolder("安装目录"));
}

void OnNextClicked()
{
    WriteControlProperty("滑块条EX2", kSliderbarPosition, 666);
    WriteControlProperty("外形框EX1", kShapeframeVisible, 0);
    WriteControlProperty("外形框EX2", kShapeframeVisible, 1);
    StartThread(ExtractThreadEntry);
}
