#pragma once

#include <QByteArray>
#include <QString>

namespace mipo::platform {

// A folder of one running program for the items it extracts, so that two
// copies of the program running at once never write over each other's
// files. It is made as "run-<random>" with mode 0700 inside
// TempFolders::privateFolder() and holds a file "lock" that stays flock()ed
// while the object lives; the folder and everything in it go when the object
// is destroyed or remove() is called.
//
// Making one also removes what runs that ended without removing theirs (a
// crash, SIGKILL) left behind: a lock that can be taken has no live owner,
// whatever became of the owner's process id. Only what this class made is
// removed: a "run-*" entry counts when it is a real folder of this user
// holding a real "lock" file of this user; inside it no link is followed
// and no subfolder is entered, so a folder holding one stays.
class RunFolder {
public:
    RunFolder();
    ~RunFolder();
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    bool isValid() const { return static_cast<bool>(lockFd_); }
    // Empty when the folder could not be made or has been removed.
    QString path() const { return isValid() ? path_ : QString(); }
    // Why the folder could not be made, when !isValid() from the start.
    const QString& errorText() const { return error_; }

    // Removes the folder now, for a process that is about to end without
    // returning from main().
    void remove();

    // Makes this the folder current() returns, until it is destroyed.
    void makeCurrent();
    // The running program's folder: the one main() made current; in a
    // program whose main() made none (a test building the window itself),
    // one made on the first call and removed when the process exits. Empty
    // when it cannot be made.
    static QString current();

    // A file descriptor, closed with its owner.
    class Fd {
    public:
        explicit Fd(int fd = -1)
            : fd_(fd)
        {
        }
        ~Fd() { reset(); }
        Fd(const Fd&) = delete;
        Fd& operator=(const Fd&) = delete;
        int get() const { return fd_; }
        explicit operator bool() const { return fd_ >= 0; }
        void reset(int fd = -1);

    private:
        int fd_;
    };

private:
    Fd parentFd_;
    Fd folderFd_;
    Fd lockFd_; // flock()ed while the folder is ours
    QByteArray name_;
    QString path_;
    QString error_;

    bool make();
};

} // namespace mipo::platform
