#include "install/progress.h"

#include "platform/kit.h"

namespace {

const int kProgressbarPosition = 8;

}  // namespace

void OnArchiveProgress(int32_t value)
{
    WriteControlProperty("进度条EX1", kProgressbarPosition, value);
}
