#pragma once

// Information pages: small text files of HTML meta elements on the maker's web server, one entry
// per line, such as
//     <META HTTP-EQUIV="FileVersion" CONTENT="3.13">
// read line by line exactly as the published pages have always been read, and the comparisons
// and texts built from what they say.

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace InfoPage {

// The entry names to read; an empty name reads nothing (only an entry without a name).
struct Tags
{
    QString productName, readMe, readMeExt, fileName, fileSize, version, date, author, authorEMail,
        download, redirect, runParams, sha256;
    bool any() const;
};

// What a page said. fileName and fileSize are kept from an earlier page when a page lacks them.
struct Values
{
    QString productName, readMe, readMeExt, fileName, fileSize, version, dateText, author,
        authorEMail, download, redirect, runParams, sha256;
    // Everything but fileName and fileSize back to empty, before a page is read.
    void clearForNextPage();
};

// The page's text: UTF-8 or UTF-16 by their byte-order marks, otherwise the system's 8-bit
// encoding.
QString decode(const QByteArray &body);

// Reads the entries of a page's text into values (the first meta element of each line; a later
// line with the same name wins).
void read(const QString &text, const Tags &tags, Values &values);

// The date (and time) of a page's date text in the user's order of day, month and year, with
// "/" between them: nothing when it cannot be read.
std::optional<QDateTime> readDate(const QString &text);

enum class VersionFormat
{
    BuildNumber,  // dot-separated numbers, compared as numbers
    SimpleString, // compared as text
};

// Whether the published version is newer than the current one. As build numbers, exactly as
// many numbers are compared as the current version has; missing ones count as 0, and a part
// that is not a number reads as 0.
bool isNewerVersion(const QString &published, const QString &current,
                    VersionFormat format = VersionFormat::BuildNumber);

// The one checksum policy of downloads: a published SHA-256 that does not match fails; none
// published leaves the file not verified (said so, and never started).
enum class Checksum
{
    Verified,
    NotVerified, // nothing was published to compare with
    Mismatch,
};
Checksum checkSha256(const QString &published, const QString &actual);

// 1234567 → "1,234,567", whatever the regional settings.
QString thousands(qint64 number);

// A name from the server as a bare file name: no folder ("../", "/", "\"), no control
// characters, no leading dot (never a hidden file, "." or ".."); empty when nothing is left.
QString bareFileName(const QString &name);

} // namespace InfoPage
