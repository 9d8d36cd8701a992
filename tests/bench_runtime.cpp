// Figures of the run time: how long start-up takes up to the visible window, and what one hand-over from a
// worker to the UI thread costs (the extraction makes one per archive entry).
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <thread>

#include "app/program.h"
#include "payload/payload.h"
#include "platform/runtime.h"
#include "tests/support.h"

namespace {

// Hand-overs from a worker while the UI thread waits for events the way a pause does.
double HandOverMicroseconds(int count)
{
    std::atomic<bool> done{false};
    const double start = (testsupport::SecondsNow() * 1000.0);
    std::thread worker([&] {
        int value = 0;
        for (int i = 0; i < count; ++i) RunOnUiThread([&] { ++value; });
        done = true;
    });
    while (!done) DelayProcessingEvents(5);
    worker.join();
    return ((testsupport::SecondsNow() * 1000.0) - start) * 1000.0 / count;
}

}  // namespace

int main()
{
    double t0 = (testsupport::SecondsNow() * 1000.0);
    InitialiseRuntime(WindowDefinitionBlock(), kProgramHandlers);  // the installer's own start-up
    double t1 = (testsupport::SecondsNow() * 1000.0);
    LoadStartWindow("窗口");
    double t2 = (testsupport::SecondsNow() * 1000.0);
    ProcessEvents();  // the first paint
    double t3 = (testsupport::SecondsNow() * 1000.0);
    std::printf("InitialiseRuntime (OLE, folder, kit, definition): %8.1f ms\n", t1 - t0);
    std::printf("LoadStartWindow (window, controls, skin picture):  %8.1f ms\n", t2 - t1);
    std::printf("first pending events (first paint):               %8.1f ms\n", t3 - t2);
    for (int count : {107, 1000})
        std::printf("hand-over worker -> UI thread, %4d in a row:     %8.1f us each\n", count,
                    HandOverMicroseconds(count));
    OrderlyExit(0);
}
