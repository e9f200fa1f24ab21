#include "platform/media/QuietConsole.h"

#include "platform/Trace.h"

#include <QString>
#include <QtGlobal>
#include <cstring>
#include <dlfcn.h>

namespace mipo::platform {

namespace {

QtMessageHandler g_previous = nullptr;

void filterMessages(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (tracing()) {
        // The web engine's graphics settings, a dozen lines at every start.
        if (context.category && std::strcmp(context.category, "qt.webenginecontext") == 0)
            return;
    } else if (type == QtDebugMsg || type == QtInfoMsg || type == QtWarningMsg) {
        return;
    }
    if (g_previous)
        g_previous(type, context, text);
}

// libasound prints every failed look-up of a sound card; a machine without
// one gets a dozen lines per media player. Its handler is replaced through
// the library itself, loaded here first, so nothing needs to link it.
void silentAlsa(const char*, int, const char*, int, const char*, ...) { }

void quietAlsa()
{
    void* alsa = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!alsa)
        return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (void* set = ::dlsym(alsa, "snd_lib_error_set_handler")) {
        SetHandler setHandler;
        static_assert(sizeof(setHandler) == sizeof(set));
        std::memcpy(&setHandler, &set, sizeof(set));
        setHandler(&silentAlsa);
    }
    // Kept loaded: the handler must stay in place for the players loading it later.
}

} // namespace

void quietConsole()
{
    g_previous = qInstallMessageHandler(filterMessages);
    if (tracing())
        return;
    quietAlsa();
}

} // namespace mipo::platform
