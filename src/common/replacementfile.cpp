/*
 * Writes a file under a temporary name beside its final one, then renames it into place. open()
 * makes the temporary file, the caller writes through device(), and commit() flushes, syncs and
 * renames it. On a failure, on discard() and in the destructor, the temporary file is deleted
 * instead. removeLeftovers() clears names that an interrupted run left.
 */
#include "replacementfile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

namespace {

// Placed after the random part so leftovers can be found by their ending.
const QLatin1String Suffix(".part");

} // namespace

ReplacementFile::ReplacementFile(QString finalName)
    : FFinalName(std::move(finalName))
{}

ReplacementFile::~ReplacementFile()
{
    discard();
}

bool ReplacementFile::open(QFileDevice::Permissions newPermissions)
{
    discard();
    FError.clear();
    // For fw.bin this makes a name such as fw.bin.Ab12cd.part beside it.
    FFile = std::make_unique<QTemporaryFile>(FFinalName + QLatin1String(".XXXXXX") + Suffix);
    if (!FFile->open()) {
        FError = FFile->errorString();
        FFile.reset();
        return false;
    }
    // A symbolic link is replaced, not followed, so its target's permissions are not copied.
    const QFileInfo existing(FFinalName);
    const QFileDevice::Permissions permissions =
        existing.isFile() && !existing.isSymLink()
            ? existing.permissions()
            : ReplacementFileSystem::allowedByUmask(newPermissions);
    // Only the owner's, group's and others' bits: the "user" bits are the same as the owner's.
    FFile->setPermissions(permissions &
                          ~QFileDevice::Permissions(QFileDevice::ReadUser | QFileDevice::WriteUser |
                                                    QFileDevice::ExeUser));
    return true;
}

QFileDevice &ReplacementFile::device()
{
    Q_ASSERT(FFile);
    return *FFile;
}

bool ReplacementFile::commit(Replace replace)
{
    // Reset first so targetExisted() reflects only this call.
    FExisted = false;
    if (!FFile) {
        FError = QStringLiteral("not open");
        return false;
    }
    // The rename below happens only when the flush, the error check and the sync all succeed.
    const bool written = FFile->flush() && FFile->error() == QFileDevice::NoError &&
                         ReplacementFileSystem::syncToDisk(*FFile);
    if (!written) {
        FError = FFile->errorString();
        discard();
        return false;
    }
    const QString temporary = FFile->fileName();
    FFile->close();
    const ReplacementFileSystem::Renamed renamed =
        ReplacementFileSystem::rename(temporary, FFinalName, replace == Replace::Existing, FError);
    if (renamed != ReplacementFileSystem::Renamed::Done) {
        // Only a refused replacement sets targetExisted(); either way discard() deletes the
        // temporary file.
        FExisted = renamed == ReplacementFileSystem::Renamed::TargetExists;
        discard();
        return false;
    }
    FFile->setAutoRemove(false); // it is the final file now
    FFile.reset();
    return true;
}

void ReplacementFile::discard()
{
    if (!FFile)
        return;
    FFile->remove();
    FFile.reset();
}

int ReplacementFile::removeLeftovers(const QString &finalName)
{
    const QFileInfo info(finalName);
    // The glob also matches fw.bin.old.part; this pattern keeps only names with exactly six
    // letters or digits there, as in fw.bin.Ab12cd.part.
    const QRegularExpression leftover(
        QStringLiteral("^%1\\.[A-Za-z0-9]{6}%2$")
            .arg(QRegularExpression::escape(info.fileName()), QRegularExpression::escape(Suffix)));
    QDir folder = info.absoluteDir();
    int removed = 0;
    const QStringList pattern{info.fileName() + QLatin1String(".*") + Suffix};
    for (const QFileInfo &candidate :
         folder.entryInfoList(pattern, QDir::Files | QDir::Hidden | QDir::System)) {
        if (leftover.match(candidate.fileName()).hasMatch() && !candidate.isSymLink() &&
            folder.remove(candidate.fileName()))
            ++removed;
    }
    return removed;
}
