#pragma once

#include "platform/RegularFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <linux/capability.h>
#include <mutex>
#include <thread>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

// While one lives, the calling thread is refused what the files' modes
// refuse, also when the tests run as root (as they do on the build
// machines): root's power to read and search past the modes is switched off
// for the thread, and back on at the end. Root stays the owner of the files
// it made, so everything else the test does works as before. For another
// user it does nothing: the modes apply already.
class PermissionsApply {
public:
    PermissionsApply()
    {
        if (::syscall(SYS_capget, &header_, saved_) != 0)
            return;
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        changed_ = lowered[0].effective != saved_[0].effective && ::syscall(SYS_capset, &header_, lowered) == 0;
    }
    ~PermissionsApply()
    {
        if (changed_)
            ::syscall(SYS_capset, &header_, saved_);
    }
    PermissionsApply(const PermissionsApply&) = delete;
    PermissionsApply& operator=(const PermissionsApply&) = delete;

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2] = {};
    bool changed_ = false;
};

// Code that opens a FIFO to read waits until someone writes to it: should a
// reader still wait when this much time has passed, writers come and go
// (a reader may open it again and again) until the test stops them, so that
// the test ends and says so instead of hanging.
class FifoWriterLater {
public:
    explicit FifoWriterLater(const QString& fifo, std::chrono::seconds after = std::chrono::seconds(10))
        : thread_([this, name = QFile::encodeName(fifo), after] {
            std::unique_lock lock(mutex_);
            if (stopped_.wait_for(lock, after, [this] { return stop_; }))
                return;
            came_ = true;
            do {
                const int writer = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
                if (writer >= 0)
                    ::close(writer);
            } while (!stopped_.wait_for(lock, std::chrono::milliseconds(20), [this] { return stop_; }));
        })
    {
    }
    ~FifoWriterLater() { stop(); }
    FifoWriterLater(const FifoWriterLater&) = delete;
    FifoWriterLater& operator=(const FifoWriterLater&) = delete;

    // Whether the writer had to come; no writer comes after this.
    bool stop()
    {
        {
            const std::lock_guard lock(mutex_);
            stop_ = true;
        }
        stopped_.notify_all();
        if (thread_.joinable())
            thread_.join();
        return came_;
    }

private:
    std::mutex mutex_;
    std::condition_variable stopped_;
    bool stop_ = false;
    bool came_ = false;
    std::thread thread_;
};

// Counts the times a file is opened, by anyone, while one lives: a check
// that opens a path and a reader that opens it again leave a moment in
// which a FIFO can take the file's place. (The system merges two equal
// events in a row, so closes are watched too: opens in turn with closes
// count each.)
class FileOpens {
public:
    explicit FileOpens(const QString& path)
        : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        watching_ = fd_ >= 0 && ::inotify_add_watch(fd_, QFile::encodeName(path).constData(), IN_OPEN | IN_CLOSE_NOWRITE) >= 0;
    }
    ~FileOpens()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileOpens(const FileOpens&) = delete;
    FileOpens& operator=(const FileOpens&) = delete;

    bool watching() const { return watching_; }
    // The opens since the last call.
    int opens()
    {
        int count = 0;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t got; (got = ::read(fd_, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                count += (event->mask & IN_OPEN) ? 1 : 0;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return count;
    }

private:
    int fd_;
    bool watching_ = false;
};

// While one lives, the process has no file descriptor left: every open
// fails with EMFILE, as it does in a program that has too many files open.
// Nothing else may run meanwhile.
class NoDescriptorLeft {
public:
    NoDescriptorLeft()
    {
        int ends[2];
        if (::getrlimit(RLIMIT_NOFILE, &saved_) != 0 || ::pipe2(ends, O_CLOEXEC) != 0)
            return;
        taken_ = {ends[0], ends[1]};
        // A low limit, so that few have to be taken.
        rlimit low = saved_;
        low.rlim_cur = std::min<rlim_t>(saved_.rlim_cur, 256);
        lowered_ = ::setrlimit(RLIMIT_NOFILE, &low) == 0;
        for (int fd; (fd = ::fcntl(ends[0], F_DUPFD_CLOEXEC, 0)) >= 0;)
            taken_.push_back(fd);
        full_ = errno == EMFILE;
    }
    ~NoDescriptorLeft()
    {
        for (int fd : taken_)
            ::close(fd);
        if (lowered_)
            ::setrlimit(RLIMIT_NOFILE, &saved_);
    }
    NoDescriptorLeft(const NoDescriptorLeft&) = delete;
    NoDescriptorLeft& operator=(const NoDescriptorLeft&) = delete;

    bool full() const { return full_; }

private:
    rlimit saved_{};
    bool lowered_ = false;
    bool full_ = false;
    std::vector<int> taken_;
};

// One of each thing a user may give where a file is wanted, made in a
// folder: each way a path can fail to be a file to read, a file whose bytes
// are damaged and a good one. Every name ends in the same extension, so each
// place takes them all for its own type. The rows that lack permission are
// unreadable only under PermissionsApply (for root).
class FileCases {
public:
    struct Row {
        const char* what;
        QString path;
        mipo::platform::FileProblem problem; // None for a file that opens, good or damaged
        bool damaged = false;
    };

    FileCases(const QString& folder, const QString& extension, const QByteArray& good, const QByteArray& damaged)
        : locked_(folder + QStringLiteral("/locked"))
    {
        using P = mipo::platform::FileProblem;
        const auto at = [&](const char* name) { return folder + QLatin1Char('/') + QLatin1String(name) + extension; };
        const auto write = [](const QString& path, const QByteArray& bytes, mode_t mode) {
            QFile file(path);
            const bool ok = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
            file.close();
            return ok && ::chmod(QFile::encodeName(path).constData(), mode) == 0 ? path : QString();
        };
        const auto link = [](const QString& to, const QString& path) { return QFile::link(to, path) ? path : QString(); };
        const QString fifo = at("fifo");
        const QString folderPath = at("folder");
        QDir().mkpath(locked_);
        rows_ = {
            {"missing", at("missing"), P::Missing},
            {"a link to nothing", link(at("nowhere"), at("dangling")), P::Missing},
            {"a folder", QDir().mkpath(folderPath) ? folderPath : QString(), P::Folder},
            {"a FIFO", ::mkfifo(QFile::encodeName(fifo).constData(), 0644) == 0 ? fifo : QString(), P::NotAFile},
            {"a link to /dev/zero", link(QStringLiteral("/dev/zero"), at("zero")), P::NotAFile},
            {"a file of mode 000", write(at("mode000"), good, 0), P::Unreadable},
            {"a file in a folder of mode 000", write(locked_ + QStringLiteral("/inside") + extension, good, 0644), P::Unreadable},
            {"damaged", write(at("damaged"), damaged, 0644), P::None, true},
            {"good", write(at("good"), good, 0644), P::None},
        };
        ::chmod(QFile::encodeName(locked_).constData(), 0);
    }
    // The locked folder opens again, or it could not be removed.
    ~FileCases() { ::chmod(QFile::encodeName(locked_).constData(), 0755); }
    FileCases(const FileCases&) = delete;
    FileCases& operator=(const FileCases&) = delete;

    // Each row's path is empty when it could not be made.
    const std::vector<Row>& rows() const { return rows_; }

private:
    QString locked_;
    std::vector<Row> rows_;
};
