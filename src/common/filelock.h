#pragma once

#include <QString>

// Writers of one file take turns, among all of the program's processes, under a lock on a lock
// file beside it (NAME.lock, which stays). The system lets go of the lock when its holder ends,
// however it ends (killed included), so nothing is left that would keep the next writer waiting.
class FileLock
{
public:
    enum class Creation
    {
        Create,       // a writer: makes the lock file when there is none
        ExistingOnly, // a reader: takes no lock where no writer has made one
    };
    // Waits up to waitMs for the lock on lockFileName.
    FileLock(const QString &lockFileName, int waitMs, Creation creation);
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;
    enum class State
    {
        Locked,
        NoLock,   // no lock file to be had, or a file system without locks: writers go unordered
        TimedOut, // another holds it
    };
    State state() const { return FState; }

private:
    int FHandle = -1;
    State FState = State::NoLock;
};
