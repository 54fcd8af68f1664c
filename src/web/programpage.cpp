/*
 * Points the web file information component at the program's own page. It sets the six entry names
 * read there, the running version to compare with, the page address that FirmwareList::listUrl
 * builds from server and the product name plus ".txt", and the wait text.
 */
#include "programpage.h"

#include "firmwarelist.h"
#include "translation/tr.h"
#include "version.h"
#include "webfileinfo.h"

namespace ProgramPage {

void configure(TtavWebFileInfo &web, const QUrl &server)
{
    InfoPage::Tags tags;
    tags.version = QStringLiteral("Version");
    tags.fileName = QStringLiteral("FileName");
    tags.fileSize = QStringLiteral("FileSize");
    tags.date = QStringLiteral("Date");
    tags.download = QStringLiteral("DownloadURL");
    tags.sha256 = QStringLiteral("SHA256");
    web.InfoTags = tags;
    web.CurrentVersion = QStringLiteral(QUORVANE_VERSION);
    const QString product = QStringLiteral(QUORVANE_PRODUCT_NAME);
    web.setHomeURL(FirmwareList::listUrl(server, product + QLatin1String(".txt")).toString());
    web.WaitString = waitText();
}

QString waitText()
{
    // %s is replaced as plain text, not through arg(), so the translated sentence keeps its
    // placeholder as written.
    return Texts::tr("Checking for a newer version of %s")
        .replace(QLatin1String("%s"), QStringLiteral(QUORVANE_PRODUCT_NAME));
}

} // namespace ProgramPage
