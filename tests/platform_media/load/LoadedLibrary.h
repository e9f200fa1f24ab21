#pragma once

#include <cstring>
#include <link.h>

// Whether a library whose path holds `part` is loaded in this process.
inline bool libraryLoaded(const char* part)
{
    struct Search {
        const char* part;
        bool found = false;
    } search{part};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            if (info->dlpi_name && std::strstr(info->dlpi_name, s->part))
                s->found = true;
            return 0;
        },
        &search);
    return search.found;
}
