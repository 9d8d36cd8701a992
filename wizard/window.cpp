#include "wizard/window.h"

#include "payload/payload.h"
#include "platform/kit/kit.h"

namespace {

const int kSkinPictureProperty = 11;

}  // namespace

void OnWindowCreated()
{
    WriteControlProperty("窗口EX1", kSkinPictureProperty, SkinPicture());
}
