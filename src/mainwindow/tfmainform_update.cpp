// The Update command and the handlers of the send thread's notifications.

#include "dialogs/busycursor.h"
#include "dialogs/messagebox.h"
#include "dialogs/tfprogressdlg.h"
#include "dialogs/twophaseprogressbar.h"
#include "filenameedit.h"
#include "settings/mainformsettings.h"
#include "tfmainform.h"
#include "transfer/sendthread.h"
#include "workflow/ipv4address.h"
#include "workflow/updateworkflow.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using Catalogue::PortEntry;

namespace {
constexpr int UsbDelayMs = 8000;
}

void TFMainForm::cxButtonUpdateClick()
{
    // While a transfer runs its properties must not change: a second Update waits for the end.
    if (FSendThread->IsSending()) {
        MessageBox::error(this, tr("An update is still being sent to the printer.\r\nPlease wait "
                                   "until it has ended."));
        return;
    }
    FProgressDlg->setCancel(false);

    const int model = modelIndex();
    const int kind = qMax(0, updateKindIndex());
    const QString fileName = JvFilenameEdit->fileName();
    if (const auto refusal = Workflow::checkFile(model, kind, fileName)) {
        MessageBox::error(this, *refusal);
        return;
    }

    SendProperties properties = FSendThread->properties();
    if (!setUpPort(properties))
        return;
    FSendThread->setProperties(properties);

    if (!ConfirmPrepare())
        return;

    BusyCursor::set();
    Workflow::setUpTransfer(properties, model, kind, fileName);
    FSendThread->setProperties(properties);
    FFullReportSeen = false;
    FLastTotal = 0;
    FSendThread->Send();

    if (kind == Catalogue::KindFirmware) {
        TFProgressDlg::ShowProgressDlg(this);
    } else {
        // Bootloader and PPP: no progress window; its timers still announce the end.
        FProgressDlg->TimerUpdateDone.stop();
        FProgressDlg->TimerStepProgressBar.stop();
        FProgressDlg->cxProgressBar1->setVisible(false);
        BusyCursor::restore();
    }
}

bool TFMainForm::setUpPort(SendProperties &properties)
{
    const int index = portIndex();
    if (index < 0) {
        MessageBox::error(this, tr("Please choose the port of the printer."));
        return false;
    }
    const PortEntry entry = FPortEntries[size_t(index)];
    const int model = modelIndex();
    const bool ftp = Catalogue::facts(model).ethernet == Catalogue::EthernetMode::Ftp;
    if (entry != PortEntry::Ethernet || ftp) {
        MessageBox::error(this,
                          tr("Updates over the port %s are not available yet in this "
                             "version.")
                              .replace(QLatin1String("%s"), ftp && entry == PortEntry::Ethernet
                                                                ? QStringLiteral("FTP")
                                                                : FPortRadios.at(index)->text()));
        return false;
    }
    const auto address = ipv4Number(JvIPAddress->text());
    if (!address) {
        MessageBox::error(this, tr("Please enter the printer's IP address, such as "
                                   "192.168.10.110."));
        return false;
    }
    Workflow::setUpRawTcp(properties, ipv4Text(*address), cxMaskEditIPPort->text());
    return true;
}

bool TFMainForm::ConfirmPrepare()
{
    return MessageBox::confirm(this,
                               Workflow::prepareText(modelIndex(), qMax(0, updateKindIndex())));
}

void TFMainForm::handleProgress(qint64 fileSize, qint64 bytesSent)
{
    FLastTotal = fileSize;
    FProgressDlg->showTransferProgress(fileSize, bytesSent);
    if (bytesSent == fileSize && !FProgressDlg->Cancel()) {
        FFullReportSeen = true;
        const int index = portIndex();
        const bool usb = index >= 0 && FPortEntries[size_t(index)] == PortEntry::Usb;
        FProgressDlg->startWaitPhase(fileSize, usb ? UsbDelayMs : 0);
    }
}

void TFMainForm::handleResult(qint64 code)
{
    switch (code) {
    case SendResult::Done:
        // A transfer of an empty file reports no bytes at all: its end starts the wait phase.
        if (!FFullReportSeen && !FProgressDlg->Cancel())
            handleProgress(FLastTotal, FLastTotal);
        FProgressDlg->setStatusText(Workflow::resultText(SendResult::Done));
        FProgressDlg->cxButton1->setEnabled(false);
        break;
    case SendResult::Failed: {
        const QString text = Workflow::resultText(SendResult::Failed);
        MessageBox::error(this, text);
        FProgressDlg->setStatusText(text);
        FProgressDlg->closeProgress();
        BusyCursor::restore();
        break;
    }
    case SendResult::Cancelled: {
        const QString text = Workflow::resultText(SendResult::Cancelled);
        MessageBox::error(this, text);
        FProgressDlg->setStatusText(text);
        BusyCursor::restore();
        break;
    }
    case SendResult::LoginRefused: {
        const QString text = Workflow::resultText(SendResult::LoginRefused);
        FProgressDlg->setStatusText(text);
        FProgressDlg->closeProgress();
        BusyCursor::restore();
        MessageBox::error(this, text);
        break;
    }
    default:
        break; // -2 (cancelled over TCP; the window closed on Cancel), -3, -4
    }
}
