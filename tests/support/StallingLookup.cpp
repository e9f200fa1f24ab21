// A name lookup that takes its time, as a slow or unreachable name server
// makes it: getaddrinfo for a host name (not a numeric address, not
// "localhost") sleeps, then finds nothing. Built twice: as a library that
// MIPO_STALL_LOOKUP_MS=N preloads into the real program, and into a test's
// own executable, where it stands in front of the C library's getaddrinfo
// for every library the test uses (libcurl's resolver thread included) and
// stalls only while the test asks it to.
#include "support/StallingLookup.h"

#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <netdb.h>
#include <time.h>
#include <unistd.h>

namespace {

std::atomic<int> stallMs{0};
std::atomic<int> begun{0};
std::atomic<int> underway{0};
// Where each stalled lookup's host name goes, one line each (the preloaded
// library's MIPO_STALL_LOOKUP_LOG): a test sees from outside that one began.
std::atomic<int> logFd{-1};

bool isHostName(const char* node)
{
    if (!node || !*node || std::strcmp(node, "localhost") == 0)
        return false;
    unsigned char address[sizeof(in6_addr)];
    return inet_pton(AF_INET, node, address) != 1 && inet_pton(AF_INET6, node, address) != 1;
}

using Getaddrinfo = int (*)(const char*, const char*, const addrinfo*, addrinfo**);

Getaddrinfo next()
{
    static const auto real = reinterpret_cast<Getaddrinfo>(dlsym(RTLD_NEXT, "getaddrinfo"));
    return real;
}

// The preloaded library reads its settings once, as it is loaded.
__attribute__((constructor)) void fromEnvironment()
{
    if (const char* ms = std::getenv("MIPO_STALL_LOOKUP_MS"))
        stallMs = std::atoi(ms);
    if (const char* log = std::getenv("MIPO_STALL_LOOKUP_LOG"))
        logFd = ::open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
}

} // namespace

extern "C" __attribute__((visibility("default"))) int getaddrinfo(const char* node, const char* service, const addrinfo* hints,
                                                                  addrinfo** res)
{
    const int ms = stallMs;
    if (ms <= 0 || !isHostName(node)) {
        const Getaddrinfo real = next();
        return real ? real(node, service, hints, res) : EAI_FAIL;
    }
    ++begun;
    ++underway;
    if (const int fd = logFd; fd >= 0) {
        char line[300];
        const int n = std::snprintf(line, sizeof line, "%s\n", node);
        if (n > 0) {
            const size_t length = static_cast<size_t>(n) < sizeof line ? static_cast<size_t>(n) : sizeof line - 1;
            [[maybe_unused]] const auto written = ::write(fd, line, length);
        }
    }
    timespec left{ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0) { }
    --underway;
    return EAI_NONAME;
}

void stallNameLookups(std::chrono::milliseconds ms)
{
    stallMs = static_cast<int>(ms.count());
}

int nameLookupsBegun()
{
    return begun;
}

int nameLookupsUnderway()
{
    return underway;
}
