/*
 * Builds the single firmware-list dialog. At construction it fetches the list from the web server
 * through a TtavWebFileInfo, keeps the rows sorted by printer name and fills a read-only table
 * with one Download button per row. A button selects its row and calls downloadRow, which asks for
 * a file name, passes it through FirmwareList::withZip unless the file is a tar.gz, confirms any
 * replacement and downloads. In debug mode each loaded row and the last fetch error go to
 * FirmwareVersion.txt on the desktop.
 */
#include "tffirmwareversiondlg.h"

#include "savedialog.h"
#include "translation/tr.h"
#include "web/infopage.h"
#include "web/webfileinfo.h"
#include "webwindows.h"
#include "widgets/busycursor.h"
#include "widgets/messagebox.h"
#include "widgets/plaintext.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

QPointer<TFFirmwareVersionDlg> TFFirmwareVersionDlg::FFirmwareVersionDlg;

namespace {

QString dateText(const QDateTime &date)
{
    // A null date gives an empty cell. A time of exactly midnight counts as no time, so that date
    // shows only the short date.
    if (date.isNull())
        return {};
    const QLocale locale = QLocale::system();
    QString text = locale.toString(date.date(), QLocale::ShortFormat);
    if (date.time() != QTime(0, 0))
        text += QLatin1Char(' ') + locale.toString(date.time(), QLocale::ShortFormat);
    return text;
}

} // namespace

void TFFirmwareVersionDlg::ShowFirmwareVersionDlg(QWidget *parent, const GlobalSettings &settings,
                                                  bool debugMode)
{
    // The list is fetched only when the dialog is made, so later openings show the same rows
    // without asking the server again.
    if (!FFirmwareVersionDlg)
        FFirmwareVersionDlg = new TFFirmwareVersionDlg(parent, settings, debugMode);
    if (!FFirmwareVersionDlg->isVisible())
        FFirmwareVersionDlg->exec();
}

TFFirmwareVersionDlg::TFFirmwareVersionDlg(QWidget *parent, const GlobalSettings &settings,
                                           bool debugMode)
    : TFMainDlg(parent)
    , FDebugMode(debugMode)
{
    setObjectName(QStringLiteral("FFirmwareVersionDlg"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    tavWebFileInfo1 = new TtavWebFileInfo(this);
    FirmwareList::configure(*tavWebFileInfo1);
    tavWebFileInfo1->setTimeOuts(settings.pageTimeOutSeconds, settings.downloadStallTimeOutSeconds);
    WebWindows::attach(*tavWebFileInfo1, this);

    // There are six columns: five text columns from a Row, and a sixth for the Download button
    // that fillTable sets.
    cxGrid1DBTableView1 = new QTableWidget(0, 6, this);
    cxGrid1DBTableView1->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    cxGrid1DBTableView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1DBTableView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1DBTableView1->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGrid1DBTableView1->setShowGrid(false);
    cxGrid1DBTableView1->verticalHeader()->setDefaultSectionSize(22);
    // The printer names are long ("PELVO 2, PELVO 4, PELVO 4.3, PELVO 6.3"): that column takes
    // the room left; the others fit their contents.
    QHeaderView *header = cxGrid1DBTableView1->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(0, QHeaderView::Stretch);

    FOk = new QPushButton(this);
    FOk->setObjectName(QStringLiteral("ButtonOK"));
    FOk->setDefault(true);
    connect(FOk, &QPushButton::clicked, this, &QDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(FOk);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(cxGrid1DBTableView1);
    layout->addLayout(buttons);
    resize(760, 420);
    retranslateUi();

    if (FDebugMode) {
        FDebugFile.setFileName(
            QDir(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation))
                .filePath(QStringLiteral("FirmwareVersion.txt")));
        // The debug file is truncated at each run; when it cannot be opened, debugLine writes
        // nothing.
        if (FDebugFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
            debugLine(QStringLiteral("Start debug mode\t"));
    }
    // The load runs after retranslateUi, so the headers are set before the rows arrive; the call
    // returns only with the result.
    load(settings.webServer);
}

TFFirmwareVersionDlg::~TFFirmwareVersionDlg() = default;

void TFFirmwareVersionDlg::debugLine(const QString &line)
{
    if (FDebugFile.isOpen()) {
        // Each line is written in the local 8-bit encoding and ends with CR LF; it is flushed each
        // time so the file holds every line written so far.
        FDebugFile.write(line.toLocal8Bit() + "\r\n");
        FDebugFile.flush();
    }
}

void TFFirmwareVersionDlg::load(const QUrl &server)
{
    BusyCursor::set();
    const FirmwareList::Result result =
        FirmwareList::load(*tavWebFileInfo1, server, [this](const QString &text) {
            BusyCursor::restore();
            MessageBox::error(this, text);
        });
    // The trace as the rows were loaded; the table in printer-name order.
    FRows = FirmwareList::byPrinterName(result.rows);
    for (const FirmwareList::Row &row : result.rows) {
        debugLine(QStringLiteral("HomeURL:\t") + row.source);
        debugLine(QString());
        debugLine(QStringLiteral("PRINTER_NAME:\t") + row.printer);
        debugLine(QString());
        debugLine(QStringLiteral("FIRMWARE_FILE:\t") + row.file);
        debugLine(QString());
        debugLine(QStringLiteral("FIRMWARE_VERSION\t") + row.version);
    }
    fillTable();
    // This line is written even when nothing failed, with whatever LastError holds.
    debugLine(QStringLiteral("GetFileInfo except ") + tavWebFileInfo1->LastError() +
              QStringLiteral(" !"));
    BusyCursor::restore();
}

void TFFirmwareVersionDlg::fillTable()
{
    QTableWidget *table = cxGrid1DBTableView1;
    table->setRowCount(int(FRows.size()));
    for (int i = 0; i < int(FRows.size()); ++i) {
        const FirmwareList::Row &row = FRows.at(i);
        const QColor colour = i % 2 == 0 ? QColor(0xF0, 0xFF, 0xF0) : QColor(0xFF, 0xF5, 0xF0);
        const QStringList cells{row.printer, row.version, row.file, row.size, dateText(row.date)};
        for (int column = 0; column < cells.size(); ++column) {
            auto *item = new QTableWidgetItem(cells.at(column));
            item->setBackground(colour);
            item->setToolTip(PlainText::toolTip(cells.at(column)));
            table->setItem(i, column, item);
        }
        auto *download = new QToolButton(table);
        download->setObjectName(QStringLiteral("Download_%1").arg(i));
        download->setIcon(QIcon(QStringLiteral(":/icons/firmware.svg")));
        download->setToolTip(tr("Download firmware"));
        download->setAutoRaise(true);
        // The lambda captures the sorted index i, so the button downloads the row it is shown on,
        // not a row in load order.
        connect(download, &QToolButton::clicked, this, [this, i] {
            cxGrid1DBTableView1->selectRow(i);
            downloadRow(i);
        });
        table->setCellWidget(i, 5, download);
    }
    if (!FRows.isEmpty())
        table->selectRow(0);
}

void TFFirmwareVersionDlg::retranslateUi()
{
    setWindowTitle(tr("Last available firmware"));
    cxGrid1DBTableView1->setHorizontalHeaderLabels({tr("Printer"), tr("Version"),
                                                    tr("Firmware file"), tr("Size"), tr("Date"),
                                                    tr("Download")});
    // Buttons made by fillTable get their tooltip in the new language; at construction there are
    // no rows yet.
    for (int i = 0; i < cxGrid1DBTableView1->rowCount(); ++i) {
        if (QWidget *button = cxGrid1DBTableView1->cellWidget(i, 5))
            button->setToolTip(tr("Download firmware"));
    }
    FOk->setText(tr("&OK"));
}

void TFFirmwareVersionDlg::downloadRow(int index)
{
    // An index outside 0 to rows minus 1 does nothing.
    if (index < 0 || index >= int(FRows.size()))
        return;
    const FirmwareList::Row &row = FRows.at(index);
    const bool tarGz = FirmwareList::isTarGz(row.file);
    const QString filter = tarGz ? tr("Compressed file (*.tar.gz)") : tr("Zipped file (*.zip)");
    // The name from the server proposes a file name, never a folder.
    const QString asked = SaveDialog::ask(this, InfoPage::bareFileName(row.file), {filter}).file;
    // An empty name means the dialog was cancelled.
    if (asked.isEmpty())
        return;
    // A tar.gz name is taken as typed; otherwise withZip may change it, and mayReplace then asks
    // about the new name when it differs and exists.
    const QString chosen = tarGz ? asked : FirmwareList::withZip(asked);
    if (!SaveDialog::mayReplace(this, asked, chosen))
        return;
    const FirmwareList::Download download = FirmwareList::download(*tavWebFileInfo1, row, chosen);
    // On failure, the target path in native separators is shown with the error on the next line.
    if (!download.ok) {
        MessageBox::error(
            this, QStringLiteral("%1\r\n%2").arg(QDir::toNativeSeparators(chosen), download.error));
        return;
    }
    // When there is a checksum text, it follows the completion message on its own line.
    const QString note = download.checksumText();
    MessageBox::information(this, note.isEmpty() ? tr("Firmware download completed")
                                                 : tr("Firmware download completed") +
                                                       QLatin1String("\r\n") + note);
}
