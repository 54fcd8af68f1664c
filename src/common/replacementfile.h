#pragma once

// A file written under a temporary name beside its final one and put in place in one step.
// Until commit() whatever is at the final name stays as it was; a write that fails or is dropped
// leaves nothing behind. Where the system has unnamed temporary files (Linux), one that is
// killed leaves nothing either; elsewhere its temporary file (NAME.XXXXXX.part) stays, which
// removeLeftovers() clears. commit() replaces the entry at the final name itself: a symbolic
// link there is replaced, never followed; or, when asked, nothing that is there is replaced.

#include <QFile>
#include <QString>

#include <memory>

class QTemporaryFile;

class ReplacementFile
{
public:
    explicit ReplacementFile(QString finalName);
    ~ReplacementFile(); // drops the temporary file unless it was committed
    ReplacementFile(const ReplacementFile &) = delete;
    ReplacementFile &operator=(const ReplacementFile &) = delete;

    // Creates the temporary file for writing. It gets the permissions of the regular file it is
    // to replace, or newPermissions (as the process's umask allows) when there is none.
    bool open(QFileDevice::Permissions newPermissions);
    // The open temporary file.
    QFileDevice &device();
    QString finalName() const { return FFinalName; }
    enum class Replace
    {
        Existing, // whatever is at the final name
        Nothing, // an entry at the final name (even one that came meanwhile) stays: targetExisted()
    };
    // Flushes everything to the disk and puts the file in place; false (errorString()) when a
    // write or the rename failed, and then the temporary file is gone as well.
    bool commit(Replace replace = Replace::Existing);
    // Whether the last commit() failed because something was at the final name.
    bool targetExisted() const { return FExisted; }
    // Removes the temporary file; the final name is untouched.
    void discard();
    QString errorString() const { return FError; }

    // Removes the temporary files an interrupted write of finalName left beside it; how many.
    static int removeLeftovers(const QString &finalName);

private:
    QString FFinalName;
    QString FError;
    bool FExisted = false;
    std::unique_ptr<QTemporaryFile> FFile;
};

// What the system does for it (a file per system).
namespace ReplacementFileSystem {
// Writes what the system still holds of the open file to the disk.
bool syncToDisk(QFileDevice &file);
enum class Renamed
{
    Done,
    TargetExists, // replace was false and something is at to
    Failed,       // error says why
};
// Renames from to to in one step, replacing what is at to only when replace is true.
Renamed rename(const QString &from, const QString &to, bool replace, QString &error);
// The permissions that a file created with permissions gets under the process's umask.
QFileDevice::Permissions allowedByUmask(QFileDevice::Permissions permissions);
} // namespace ReplacementFileSystem
