#pragma once

// A file written under a temporary name beside its final one and put in place in one step.
// Until commit() whatever is at the final name stays as it was; a write that fails or is dropped
// leaves nothing behind, and one that is killed leaves only its temporary file
// (NAME.XXXXXX.part), which removeLeftovers() clears at the next start. commit() replaces the
// entry at the final name itself: a symbolic link there is replaced, never followed.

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
    // to replace, or newPermissions when there is none.
    bool open(QFileDevice::Permissions newPermissions);
    // The open temporary file.
    QFileDevice &device();
    QString finalName() const { return FFinalName; }
    // Flushes everything to the disk and puts the file in place; false (errorString()) when a
    // write or the rename failed, and then the temporary file is gone as well.
    bool commit();
    // Removes the temporary file; the final name is untouched.
    void discard();
    QString errorString() const { return FError; }

    // Removes the temporary files an interrupted write of finalName left beside it; how many.
    static int removeLeftovers(const QString &finalName);

private:
    QString FFinalName;
    QString FError;
    std::unique_ptr<QTemporaryFile> FFile;
};

namespace ReplacementFileSystem {
// Writes what the system still holds of the open file to the disk (platform file).
bool syncToDisk(QFileDevice &file);
} // namespace ReplacementFileSystem
