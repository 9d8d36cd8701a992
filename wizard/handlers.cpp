// The handlers that the window definition binds, by name.
#include "app/program.h"
#include "platform/kit.h"
#include "install/progress.h"
#include "wizard/steps.h"
#include "wizard/window.h"

// Pairs each name the window definition binds with a handler taking the event's integer. Only
// OnArchiveProgress uses that integer. The null pair ends the table.
const HandlerBinding kInstallerHandlers[] = {
    {"OnWindowCreated", [](int32_t) { OnWindowCreated(); }},
    {"OnCloseClicked", [](int32_t) { OnCloseClicked(); }},
    {"OnMinimizeClicked", [](int32_t) { OnMinimizeClicked(); }},
    {"OnInstallClicked", [](int32_t) { OnInstallClicked(); }},
    {"OnBrowseClicked", [](int32_t) { OnBrowseClicked(); }},
    {"OnNextClicked", [](int32_t) { OnNextClicked(); }},
    {"OnArchiveProgress", OnArchiveProgress},
    {nullptr, nullptr},
};
