/*
 * Builds the firmware table from the server's list files. load points the web component at each
 * list file in turn and reads the published file's details. It then makes one row for each
 * catalogue firmware row that rowTakes accepts. configure must set the component's tags before
 * load reads them. download passes a row's address, size and checksum to the component and turns
 * the checksum outcome into words.
 */
#include "firmwarelist.h"

#include "catalogue/catalogue.h"
#include "translation/tr.h"
#include "webfileinfo.h"

#include <QLocale>

#include <algorithm>

namespace FirmwareList {

const std::array<ListFile, 12> ListFiles{{
    {"k3.txt", "K3"},
    {"kx.txt", "Kx"},
    {"ostrel_k.txt", "Ostrel K"},
    {"n2.txt", "N2"},
    {"n3.txt", "N3"},
    {"n4.txt", "N4"},
    {"corvin3-200.txt", "Corvin3 200dpi"},
    {"corvin3-300.txt", "Corvin3 300dpi"},
    {"corvin4-200.txt", "Corvin4 200dpi"},
    {"corvin4-300.txt", "Corvin4 300dpi"},
    {"k8.txt", "K8 200dpi"},
    {"merv.txt", "MERV"},
}};

QUrl listUrl(const QUrl &server, const QString &name)
{
    QUrl url = server;
    QString path = url.path();
    // Trailing slashes are cut, so a server path "/base/" gives "/base/ftp/media/firmware/k3.txt"
    // and not a double slash.
    while (path.endsWith(u'/'))
        path.chop(1);
    url.setPath(path + QLatin1String("/ftp/media/firmware/") + name);
    return url;
}

QString extensionOf(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0)
        return {};
    const QString extension = fileName.mid(dot);
    // A dot followed by "\" or ":" belongs to a folder or drive part: "fw.v2\file" gives
    // ".v2\file", so the result is empty.
    if (extension.contains(u'\\') || extension.contains(u':'))
        return {};
    return extension;
}

bool rowTakes(int row, const QString &fileName, const QString &version, const QString &group)
{
    const Catalogue::ModelFirmwareFile &entry = Catalogue::ModelFirmwareFiles.at(size_t(row));
    // Extensions compare without regard to case: an entry ".bin" takes "FW.BIN".
    if (QString::fromLatin1(entry.extension).toUpper() != extensionOf(fileName).toUpper())
        return false;
    const QString name = QString::fromLatin1(entry.catalogueName);
    static const QStringList kx313{u"K3-2"_qs, u"K4"_qs, u"K6"_qs, u"K8/300"_qs};
    static const QStringList n4{u"PELVO 2, PELVO 4, PELVO 4.3, PELVO 6.3"_qs, u"VINTA 4S"_qs,
                                u"IDRA2, IDRA5"_qs, u"OSTREL Q"_qs, u"ZEB Q"_qs};
    // Version 3.13 goes only to these four models. Ostrel K takes every other version. The IDRA
    // and n4 names are split by the list file's group.
    if (kx313.contains(name))
        return version == u"3.13";
    if (name == u"Ostrel K")
        return version != u"3.13";
    if (name == u"IDRA1, IDRA4")
        return group == u"N3";
    if (n4.contains(name))
        return group == u"N4";
    return true;
}

std::optional<QString> sizeText(const QString &fileSize, const QLocale &locale)
{
    bool ok = false;
    // toInt fails outside the signed 32-bit range, so larger sizes give nothing rather than a
    // wrong text.
    const qint32 n = fileSize.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    // The text is kept as given, untrimmed: " 1023" gives " 1023 Bytes".
    if (n < 1024)
        return fileSize + QLatin1String(" Bytes");
    // Integer division: 1536 bytes give "1 KB"; 1572864 bytes give k = 1536, shown as "1.50 MB".
    const qint32 k = n / 1024;
    if (k < 1024)
        return QString::number(k) + QLatin1String(" KB");
    // The regional decimal separator, and no grouping of thousands: "2048.00 MB".
    QLocale plain = locale;
    plain.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return plain.toString(double(k) / 1024.0, 'f', 2) + QLatin1String(" MB");
}

void configure(TtavWebFileInfo &web)
{
    InfoPage::Tags tags;
    tags.version = QStringLiteral("FileVersion");
    tags.fileName = QStringLiteral("FileName");
    tags.fileSize = QStringLiteral("FileSize");
    tags.date = QStringLiteral("FileDate");
    tags.download = QStringLiteral("DownloadURL");
    tags.sha256 = QStringLiteral("SHA256");
    web.InfoTags = tags;
    web.setOptions(TtavWebFileInfo::wfioDisplayUI);
}

Result load(TtavWebFileInfo &web, const QUrl &server,
            const std::function<void(const QString &text)> &failed)
{
    Result result;
    // Each failure is kept in the result even when no callback is given.
    const auto fail = [&](const QString &text) {
        result.failures << text;
        if (failed)
            failed(text);
    };
    for (const ListFile &list : ListFiles) {
        const QString group = QString::fromLatin1(list.group);
        web.setHomeURL(listUrl(server, QString::fromLatin1(list.file)).toString());
        web.WaitString =
            Texts::tr("Retrieving %s firmware infos...").replace(QLatin1String("%s"), group);
        if (!web.GetFileInfo()) {
            fail(Texts::tr("Get Firmware info failed") + QLatin1String("\r\n") + web.LastError());
            continue;
        }
        QList<int> takers;
        for (int row = 0; row < int(Catalogue::ModelFirmwareFiles.size()); ++row) {
            if (rowTakes(row, web.FileName(), web.FileVersion(), group))
                takers << row;
        }
        if (takers.isEmpty())
            continue; // a file of no model of the catalogue: nothing to say
        // The size is checked only once some row takes the file, so an unusable size of a file no
        // model wants is never reported.
        const std::optional<QString> size = sizeText(web.FileSize());
        if (!size) {
            fail(Texts::tr("Get Firmware info failed") + QLatin1String("\r\n") +
                 Texts::tr("%1: the size \"%2\" is not a number of bytes up to 2147483647")
                     .arg(web.HomeURL(), web.FileSize()));
            continue;
        }
        for (const int row : std::as_const(takers)) {
            Row entry;
            entry.printer =
                QString::fromLatin1(Catalogue::ModelFirmwareFiles.at(size_t(row)).catalogueName);
            entry.version = web.FileVersion();
            entry.file = web.FileName();
            entry.size = *size;
            // sizeText has already accepted the trimmed size as a 32-bit integer, so this
            // conversion succeeds.
            entry.bytes = web.FileSize().trimmed().toLongLong();
            entry.date = web.FileDate();
            entry.dateText = web.FileDateStr();
            entry.url = web.DownloadURL();
            entry.sha256 = web.values().sha256.trimmed();
            entry.source = web.HomeURL();
            result.rows << entry;
        }
    }
    return result;
}

QList<Row> byPrinterName(QList<Row> rows)
{
    // stable_sort keeps the rows of one printer in load order. QString comparison is by code
    // units, so case matters.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Row &a, const Row &b) { return a.printer < b.printer; });
    return rows;
}

QString Download::checksumText() const
{
    switch (checksum) {
    case InfoPage::Checksum::Verified:
        // Verified needs no words and falls through to the empty string.
        break;
    case InfoPage::Checksum::NotVerified:
        return Texts::tr("The list publishes no SHA-256 checksum for it: the file is not "
                         "verified.");
    case InfoPage::Checksum::Mismatch:
        return Texts::tr("It does not match the SHA-256 checksum that the list publishes, so it "
                         "was not saved.");
    }
    return QString();
}

Download download(TtavWebFileInfo &web, const Row &row, const QString &target, bool replaceExisting)
{
    Download result;
    result.ok = web.DoDownload(row.url, target, Texts::tr("Downloading file..."),
                               {row.bytes, row.sha256, replaceExisting});
    result.checksum = web.lastChecksum();
    if (!result.ok)
        result.error = result.checksum == InfoPage::Checksum::Mismatch ? result.checksumText()
                                                                       : web.LastError();
    return result;
}

bool isTarGz(const QString &firmwareFile)
{
    // Any firmware file name containing "MERV" (case matters) is treated as a .tar.gz archive.
    return firmwareFile.contains(u"MERV");
}

QString withZip(const QString &chosen)
{
    // The comparison is case-sensitive: "fw.ZIP" becomes "fw.ZIP.zip".
    return extensionOf(chosen) == u".zip" ? chosen : chosen + QLatin1String(".zip");
}

} // namespace FirmwareList
