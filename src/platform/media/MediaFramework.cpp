#include "platform/media/MediaFramework.h"

#include <cstring>
#include <dlfcn.h>
#include <thread>

namespace mipo::platform {

namespace {

// Joined at the end of the program: a thread still inside the framework
// when the libraries go would take the process down with it.
struct Starter {
    std::thread thread;
    ~Starter()
    {
        if (thread.joinable())
            thread.join();
    }
};

Starter& starter()
{
    static Starter s;
    return s;
}

void startFramework()
{
    // The same library Qt Multimedia's media back end loads; kept loaded.
    void* library = ::dlopen("libgstreamer-1.0.so.0", RTLD_NOW | RTLD_GLOBAL);
    if (!library)
        return;
    using InitCheck = int (*)(int*, char***, void**);
    void* symbol = ::dlsym(library, "gst_init_check");
    if (!symbol)
        return;
    InitCheck initCheck;
    static_assert(sizeof(initCheck) == sizeof(symbol));
    std::memcpy(&initCheck, &symbol, sizeof(symbol));
    // Safe beside the back end's own start, which waits for this one. A
    // failure here is the back end's to report when it starts for real.
    (void)initCheck(nullptr, nullptr, nullptr);
}

} // namespace

void MediaFramework::startEarly()
{
    Starter& s = starter();
    if (s.thread.joinable())
        return;
    s.thread = std::thread(startFramework);
}

} // namespace mipo::platform
