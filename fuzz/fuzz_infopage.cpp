// An information page from a server, as both readers take it: the firmware list's entries with
// its row rules, size texts and dates, and the update check's version comparison and file name.

#include "catalogue/catalogue.h"
#include "web/firmwarelist.h"
#include "web/infopage.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdlib>

namespace {

InfoPage::Tags allTags()
{
    InfoPage::Tags tags;
    tags.productName = QStringLiteral("ProductName");
    tags.fileName = QStringLiteral("FileName");
    tags.fileSize = QStringLiteral("FileSize");
    tags.version = QStringLiteral("FileVersion");
    tags.date = QStringLiteral("FileDate");
    tags.download = QStringLiteral("DownloadURL");
    tags.redirect = QStringLiteral("Redirect");
    tags.runParams = QStringLiteral("RunParams");
    tags.sha256 = QStringLiteral("SHA256");
    return tags;
}

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const InfoPage::Tags tags = allTags();
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    InfoPage::Values values;
    InfoPage::read(InfoPage::decode(bytes), tags, values);

    // The page as one of the list files (which one, from its size).
    const QString group = QString::fromLatin1(
        FirmwareList::ListFiles.at(size % FirmwareList::ListFiles.size()).group);
    for (int row = 0; row < int(Catalogue::ModelFirmwareFiles.size()); ++row)
        (void)FirmwareList::rowTakes(row, values.fileName, values.version, group);
    if (const std::optional<QString> text = FirmwareList::sizeText(values.fileSize))
        check(!text->isEmpty());
    (void)InfoPage::readDate(values.dateText);
    (void)InfoPage::checkSha256(values.sha256, values.fileName);
    (void)InfoPage::thousands(values.fileSize.toLongLong());

    // A name from the server: bare, visible, one line.
    const QString bare = InfoPage::bareFileName(values.fileName);
    check(!bare.contains(u'/') && !bare.contains(u'\\') && !bare.startsWith(u'.'));
    for (const QChar c : bare)
        check(c.category() != QChar::Other_Control);

    // Newer is never both ways, and nothing is newer than itself.
    for (const auto format :
         {InfoPage::VersionFormat::BuildNumber, InfoPage::VersionFormat::SimpleString}) {
        for (const QString &other : {QStringLiteral("3.9.0.0"), values.productName}) {
            check(!(InfoPage::isNewerVersion(values.version, other, format) &&
                    InfoPage::isNewerVersion(other, values.version, format)));
        }
        check(!InfoPage::isNewerVersion(values.version, values.version, format));
    }
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // The date reader asks the system's locale.
    static QCoreApplication application(*argc, *argv);
    return 0;
}
