// The handlers that the window definition binds, by name.
#include "app/program.h"
#include "platform/kit/kit.h"
#include "wizard/window.h"

const HandlerBinding kInstallerHandlers[] = {
    {"OnWindowCreated", [](int32_t) { OnWindowCreated(); }},
    {"OnCloseClicked", [](int32_t) { OnCloseClicked(); }},
    {"OnMinimizeClicked", [](int32_t) { OnMinimizeClicked(); }},
    {nullptr, nullptr},
};
