#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <sys/inotify.h>
#include <unistd.h>
#include <vector>

// What happens to a file, or to the files of a folder, while one lives, as
// the system tells it (inotify): how tests see what a program opens and
// reads without asking the program.
class FileEvents {
public:
    struct Event {
        std::uint32_t mask;
        QByteArray name; // the file's name in a watched folder; empty for a watched file
    };

    FileEvents(const QString& path, std::uint32_t mask)
        : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        watching_ = fd_ >= 0 && ::inotify_add_watch(fd_, QFile::encodeName(path).constData(), mask) >= 0;
    }
    ~FileEvents()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileEvents(const FileEvents&) = delete;
    FileEvents& operator=(const FileEvents&) = delete;

    bool watching() const { return watching_; }

    // The events since the last call.
    std::vector<Event> take()
    {
        std::vector<Event> events;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t got; fd_ >= 0 && (got = ::read(fd_, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                events.push_back({event->mask, event->len > 0 ? QByteArray(event->name) : QByteArray()});
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return events;
    }

private:
    int fd_;
    bool watching_ = false;
};
