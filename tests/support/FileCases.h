#pragma once

#include "platform/RegularFile.h"
#include "platform/WrittenFile.h"
#include "support/FileEvents.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QString>

#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <linux/capability.h>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <poll.h>
#include <thread>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/uio.h>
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

// Whether a thread of this process waits on the FIFO (its device and inode):
// in an open of it, by whatever path, or in a call on a descriptor of it
// (a read, a write). The system tells each thread's call and its arguments;
// the path an open was given is read from the process's own memory.
inline bool someoneWaitsOn(dev_t device, ino_t inode)
{
    const auto isTheFifo = [&](const QByteArray& path) {
        struct stat st { };
        return ::stat(path.constData(), &st) == 0 && S_ISFIFO(st.st_mode) && st.st_dev == device && st.st_ino == inode;
    };
    const auto textAt = [](unsigned long long address) {
        QByteArray text;
        // Page by page, as far as the text goes: the next page may not be there.
        while (text.size() < 4096) {
            char part[256];
            const size_t room = 4096 - (address % 4096);
            iovec local{part, std::min(sizeof part, room)}, remote{reinterpret_cast<void*>(address), local.iov_len};
            const ssize_t got = ::process_vm_readv(::getpid(), &local, 1, &remote, 1, 0);
            if (got <= 0)
                return QByteArray();
            const char* end = static_cast<const char*>(std::memchr(part, 0, size_t(got)));
            text.append(part, end ? end - part : got);
            if (end)
                return text;
            address += static_cast<unsigned long long>(got);
        }
        return QByteArray();
    };
    QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(tasks.filePath(task) + QStringLiteral("/syscall"));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // "number arg1 ... arg6 stack pc", or "running" for a thread at work.
        const QList<QByteArray> fields = file.readAll().trimmed().split(' ');
        if (fields.size() < 4)
            continue;
        bool ok = false;
        const long call = fields[0].toLong(&ok);
        const auto arg = [&](int n) { return fields[n + 1].mid(2).toULongLong(nullptr, 16); };
        if (!ok || call < 0)
            continue;
        QByteArray opened;
        unsigned long long folder = static_cast<unsigned int>(AT_FDCWD);
#ifdef SYS_open
        if (call == SYS_open)
            opened = textAt(arg(0));
#endif
        if (call == SYS_openat || call == SYS_openat2) {
            folder = arg(0) & 0xFFFFFFFFu;
            opened = textAt(arg(1));
        }
        if (!opened.isEmpty()) {
            if (!opened.startsWith('/') && folder != static_cast<unsigned int>(AT_FDCWD))
                opened = "/proc/self/fd/" + QByteArray::number(folder) + '/' + opened;
            if (isTheFifo(opened))
                return true;
        } else if (arg(0) < (1u << 20) && isTheFifo("/proc/self/fd/" + QByteArray::number(arg(0)))) {
            return true;
        }
    }
    return false;
}

// The other end of a FIFO that code under test may wait on: once a thread
// of this process waits on it, the partner comes (`each` every 20 ms until
// the test stops it, then `leave`), so that the test ends and says so
// instead of hanging. A wait it cannot see (another program's) ends too,
// after a minute.
class FifoPartnerLater {
public:
    ~FifoPartnerLater() { stop(); }
    FifoPartnerLater(const FifoPartnerLater&) = delete;
    FifoPartnerLater& operator=(const FifoPartnerLater&) = delete;

    // Whether the partner had to come; it does not come after this.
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

protected:
    FifoPartnerLater(const QString& fifo, std::function<void()> each, std::function<void()> leave)
        : thread_([this, name = QFile::encodeName(fifo), each = std::move(each), leave = std::move(leave)] {
            struct stat st { };
            const bool known = ::stat(name.constData(), &st) == 0;
            const auto lastResort = std::chrono::steady_clock::now() + std::chrono::minutes(1);
            std::unique_lock lock(mutex_);
            do {
                if ((known && someoneWaitsOn(st.st_dev, st.st_ino)) || std::chrono::steady_clock::now() > lastResort) {
                    came_ = true;
                    break;
                }
            } while (!stopped_.wait_for(lock, std::chrono::milliseconds(20), [this] { return stop_; }));
            if (!came_)
                return;
            do {
                each();
            } while (!stopped_.wait_for(lock, std::chrono::milliseconds(20), [this] { return stop_; }));
            leave();
        })
    {
    }

private:
    std::mutex mutex_;
    std::condition_variable stopped_;
    bool stop_ = false;
    bool came_ = false;
    std::thread thread_;
};

// Code that opens a FIFO to read waits until someone writes to it: writers
// come and go (a reader may open it again and again).
class FifoWriterLater : public FifoPartnerLater {
public:
    explicit FifoWriterLater(const QString& fifo)
        : FifoPartnerLater(
            fifo,
            [name = QFile::encodeName(fifo)] {
                const int writer = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
                if (writer >= 0)
                    ::close(writer);
            },
            [] {})
    {
    }
};

// Counts the times a file is opened, by anyone, while one lives: a check
// that opens a path and a reader that opens it again leave a moment in
// which a FIFO can take the file's place. (The system merges two equal
// events in a row, so closes are watched too: opens in turn with closes
// count each.)
class FileOpens {
public:
    explicit FileOpens(const QString& path)
        : events_(path, IN_OPEN | IN_CLOSE_NOWRITE)
    {
    }

    bool watching() const { return events_.watching(); }
    // The opens since the last call.
    int opens()
    {
        int count = 0;
        for (const FileEvents::Event& event : events_.take())
            count += (event.mask & IN_OPEN) ? 1 : 0;
        return count;
    }

private:
    FileEvents events_;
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

// Code that opens a FIFO to write waits until someone reads it: a reader
// comes and takes whatever is written. With FifoWriterLater beside it on the
// same FIFO, code that reads before it writes ends too.
class FifoReaderLater : public FifoPartnerLater {
public:
    explicit FifoReaderLater(const QString& fifo)
        : FifoReaderLater(fifo, QFile::encodeName(fifo), std::make_shared<int>(-1))
    {
    }

private:
    // Held open to the end: a writer that found no reader would die of SIGPIPE.
    FifoReaderLater(const QString& fifo, const QByteArray& name, const std::shared_ptr<int>& reader)
        : FifoPartnerLater(
            fifo,
            [name, reader] {
                if (*reader < 0)
                    *reader = ::open(name.constData(), O_RDONLY | O_NONBLOCK);
                char drain[4096];
                while (*reader >= 0 && ::read(*reader, drain, sizeof drain) > 0) { }
            },
            [reader] {
                if (*reader >= 0)
                    ::close(*reader);
            })
    {
    }
};

// A regular file's bytes; nothing else is opened.
inline QByteArray bytesOf(const QString& path)
{
    QFile file;
    return mipo::platform::openRegularFile(file, path) ? file.readAll() : QByteArray();
}

inline bool isFifo(const QString& path)
{
    struct stat st { };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

// What a folder holds, all the way down, without opening anything but its
// regular files: each entry's kind, a link's text, a file's mode, size and a
// digest of its bytes, a device's numbers. What changed between two of them
// (folderChanges) shows whatever a writer left behind: a temporary file, a
// replaced FIFO, a link turned into a file.
inline std::map<std::string, std::string> folderState(const QString& folder)
{
    std::map<std::string, std::string> state;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QByteArray name = QFile::encodeName(path);
        std::string& what = state[path.mid(folder.size()).toStdString()];
        struct stat st { };
        if (::lstat(name.constData(), &st) != 0) {
            what = "gone";
        } else if (S_ISLNK(st.st_mode)) {
            char text[4096];
            const ssize_t length = ::readlink(name.constData(), text, sizeof text);
            what = "link to " + std::string(text, length < 0 ? 0 : size_t(length));
        } else if (S_ISDIR(st.st_mode)) {
            what = "folder " + QByteArray::number(st.st_mode & 07777, 8).toStdString();
        } else if (S_ISFIFO(st.st_mode)) {
            what = "FIFO";
        } else if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) {
            what = "device " + std::to_string(major(st.st_rdev)) + "," + std::to_string(minor(st.st_rdev));
        } else if (S_ISREG(st.st_mode)) {
            QFile file(path);
            const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            what = "file " + QByteArray::number(st.st_mode & 07777, 8).toStdString() + ", " + std::to_string(bytes.size())
                + " bytes " + QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().left(8).toStdString();
        } else {
            what = "socket";
        }
    }
    return state;
}

// The entries that came, went or changed, one a line; empty when none did.
inline std::string folderChanges(const std::map<std::string, std::string>& before,
                                 const std::map<std::string, std::string>& after)
{
    std::string changes;
    for (const auto& [path, what] : before) {
        const auto now = after.find(path);
        if (now == after.end())
            changes += "removed " + path + " (" + what + ")\n";
        else if (now->second != what)
            changes += "changed " + path + ": " + what + " -> " + now->second + "\n";
    }
    for (const auto& [path, what] : after)
        if (!before.count(path))
            changes += "added " + path + " (" + what + ")\n";
    return changes;
}

// One of each thing that may stand where a file is to be written, each in a
// folder of its own so that what a writer leaves there shows. A row's path
// is `name` in its folder (name may hold folders of its own, made for it);
// files found there hold `old`. The device nodes are made here (never a
// link to the machine's own: a faulty writer would replace those for every
// program on the machine) and only by root: their rows' paths stay empty
// otherwise. The unwritable folder refuses only under PermissionsApply; for
// the writers that write a file there in place, a file the user may write in
// such a folder and a link to one are rows too (`WithLockedFolderFiles`).
class WriteCases {
public:
    enum Extra { Usual, WithLockedFolderFiles };

    struct Row {
        const char* what;
        QString path;    // where the writer is told to write; empty when the row could not be made
        QString written; // the regular file that holds the new bytes afterwards; empty when nothing may be written
        mipo::platform::FileProblem problem; // why nothing may be written; None where it may
    };

    WriteCases(const QString& folder, const QString& name, const QByteArray& old, Extra extra = Usual)
    {
        using P = mipo::platform::FileProblem;
        int n = 0;
        const auto place = [&](const char* slug) {
            const QString rowFolder = QStringLiteral("%1/%2-%3").arg(folder).arg(++n).arg(QLatin1String(slug));
            const QString path = rowFolder + QLatin1Char('/') + name;
            QDir().mkpath(QFileInfo(path).path());
            return path;
        };
        const auto file = [&old](const QString& path) {
            QDir().mkpath(QFileInfo(path).path());
            QFile f(path);
            return f.open(QIODevice::WriteOnly) && f.write(old) == old.size() ? path : QString();
        };
        const auto link = [](const QString& to, const QString& path) { return QFile::link(to, path) ? path : QString(); };
        const auto fifo = [](const QString& path) {
            return ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0 ? path : QString();
        };
        // The numbers of the null device: should a faulty writer open it
        // after all, nothing happens but the test's failure.
        const auto device = [](const QString& path) {
            return ::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0 ? path : QString();
        };
        // A link with a relative text, to a file in a folder of its own.
        const auto linkElsewhere = [&](const QString& path, const std::function<QString(const QString&)>& make) {
            const QString target = QFileInfo(path).path() + QStringLiteral("/elsewhere/target");
            QDir().mkpath(QFileInfo(target).path());
            return make(target).isEmpty() ? QString() : link(QStringLiteral("elsewhere/target"), path);
        };

        const QString nothing = place("nothing");
        rows_.push_back({"nothing there", nothing, nothing, P::None});
        const QString regular = file(place("file"));
        rows_.push_back({"a regular file", regular, regular, P::None});
        const QString linked = linkElsewhere(place("link"), file);
        rows_.push_back({"a link to a regular file", linked,
                         linked.isEmpty() ? QString() : QFileInfo(linked).path() + QStringLiteral("/elsewhere/target"), P::None});
        rows_.push_back({"a dangling link", link(QStringLiteral("nowhere"), place("dangling")), {}, P::LinkToNothing});
        const QString folderPath = place("folder");
        const bool folderMade = QDir().mkpath(folderPath) && !file(folderPath + QStringLiteral("/inside")).isEmpty();
        rows_.push_back({"a folder", folderMade ? folderPath : QString(), {}, P::Folder});
        rows_.push_back({"a FIFO", fifo(place("fifo")), {}, P::NotAFile});
        rows_.push_back({"a link to a FIFO", linkElsewhere(place("fifolink"), fifo), {}, P::NotAFile});
        rows_.push_back({"a device node", device(place("device")), {}, P::NotAFile});
        rows_.push_back({"a link to a device node", linkElsewhere(place("devicelink"), device), {}, P::NotAFile});
        // The folder a row's file goes in may not be written.
        const auto lock = [this](const QString& path) {
            if (path.isEmpty())
                return QString();
            locked_ << QFileInfo(path).path();
            return ::chmod(QFile::encodeName(locked_.last()).constData(), 0555) == 0 ? path : QString();
        };
        rows_.push_back({"a folder that may not be written", lock(place("locked")), {}, P::Unwritable});
        if (extra == WithLockedFolderFiles) {
            const QString inside = lock(file(place("lockedfile")));
            rows_.push_back({"a file in a folder that may not be written", inside, inside, P::None});
            const QString lockedLink = linkElsewhere(place("lockedlink"), file);
            const QString target = QFileInfo(lockedLink).path() + QStringLiteral("/elsewhere/target");
            const bool made = !lockedLink.isEmpty() && !lock(target).isEmpty();
            rows_.push_back({"a link to a file in a folder that may not be written", made ? lockedLink : QString(),
                             made ? target : QString(), P::None});
        }
    }
    // The locked folders open again, or they could not be removed.
    ~WriteCases()
    {
        for (const QString& folder : locked_)
            ::chmod(QFile::encodeName(folder).constData(), 0755);
    }
    WriteCases(const WriteCases&) = delete;
    WriteCases& operator=(const WriteCases&) = delete;

    // Each row's path is empty when it could not be made (the device nodes, for another user than root).
    const std::vector<Row>& rows() const { return rows_; }
    // The folder of a row, which holds everything that row made.
    static QString rowFolder(const Row& row, const QString& name) { return row.path.left(row.path.size() - name.size() - 1); }

private:
    QStringList locked_;
    std::vector<Row> rows_;
};
