#pragma once

// The last available firmware: one list file (an information page) per firmware group on the
// maker's web server, each turned into one row per printer model of the catalogue that the
// published file belongs to. Shared by the window's dialog and quorvane-cli.

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "infopage.h"

#include <array>
#include <functional>
#include <optional>

class TtavWebFileInfo;

namespace FirmwareList {

struct ListFile
{
    const char *file;  // "k3.txt"
    const char *group; // "K3", shown and used by the row filter
};

extern const std::array<ListFile, 12> ListFiles;

// Where the list files lie on the server: BASE/ftp/media/firmware/NAME.
QUrl listUrl(const QUrl &server, const QString &name);

// The extension of a file name, dot included: the text from its last full stop unless a "\" or
// ":" follows; empty otherwise.
QString extensionOf(const QString &fileName);

// Whether the catalogue's firmware row (0 to 28) takes the file of a list file.
bool rowTakes(int row, const QString &fileName, const QString &version, const QString &group);

// The size text of a published size in bytes ("1023 Bytes", "1 KB", "1.50 MB", "2048.00 MB" with
// the region's decimal separator and no grouping); nothing when the size is no integer of the
// signed 32-bit range.
std::optional<QString> sizeText(const QString &fileSize, const QLocale &locale = QLocale::system());

struct Row
{
    QString printer; // catalogue name of the model
    QString version;
    QString file;
    QString size; // size text
    qint64 bytes = 0;
    QDateTime date;   // null when the list file's date cannot be read
    QString dateText; // the date exactly as the list file gives it (its order may be either)
    QString url;
    QString sha256; // published checksum of the archive, when the list file has one
    QString source; // the list file's address
};

struct Result
{
    QList<Row> rows;      // as loaded: list-file order, then catalogue order
    QStringList failures; // one text per list file that could not be read
};

// The rows in printer-name order, as the window's table and the command line show them (rows of
// one printer name keep their order).
QList<Row> byPrinterName(QList<Row> rows);

// The web component set up for the list files (entries FileVersion, FileName, FileSize,
// FileDate, DownloadURL and SHA256; no readme, no running).
void configure(TtavWebFileInfo &web);

// Reads the twelve list files in order; a list file that cannot be read (or whose size is
// unusable) is reported through failed and the others are still read.
Result load(TtavWebFileInfo &web, const QUrl &server,
            const std::function<void(const QString &text)> &failed = {});

// What became of a firmware download.
struct Download
{
    bool ok = false; // the archive was saved (not refused by its checksum)
    QString error;   // why not, when not ok (translated)
    InfoPage::Checksum checksum = InfoPage::Checksum::NotVerified;
    // What the user should know of the checksum: empty when verified (translated).
    QString checksumText() const;
};

// Downloads a row's archive to target and checks it against the checksum the list publishes
// before it is saved: a mismatch fails and saves nothing, none published leaves it not
// verified. The window and quorvane-cli both download so.
// A file at target is replaced only with replaceExisting (else: refused, lastTargetExisted()).
Download download(TtavWebFileInfo &web, const Row &row, const QString &target,
                  bool replaceExisting = true);

// The file name the Download button proposes and the filter it offers: the ".zip" archive of
// the firmware file, or the ".tar.gz" of MERV.
bool isTarGz(const QString &firmwareFile);
// The name chosen in the save dialog with ".zip" added unless it already ends so.
QString withZip(const QString &chosen);

} // namespace FirmwareList
