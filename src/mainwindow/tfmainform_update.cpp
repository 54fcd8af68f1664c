// The Update command: the window gathers the user's choice, answers the update's question with a
// box, and shows the update session's progress and outcome. The checks, the port set-up and
// what a result means are the workflow's.

#include "dialogs/tfcomportdlg.h"
#include "dialogs/tfftppassword.h"
#include "dialogs/tfprogressdlg.h"
#include "dialogs/tfusbprinters.h"
#include "filenameedit.h"
#include "tfmainform.h"
#include "transfer/sendthread.h"
#include "widgets/busycursor.h"
#include "widgets/messagebox.h"
#include "workflow/updatesession.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

void TFMainForm::cxButtonUpdateClick()
{
    // While a transfer runs its properties must not change: a second Update waits for the end.
    if (FSendThread->IsSending()) {
        MessageBox::error(this, Workflow::busyText());
        return;
    }
    FProgressDlg->setCancel(false);

    // USB printers are found through the send thread's discovery, on this thread.
    const std::unique_ptr<UsbDiscovery> usb = FSendThread->usbDiscovery();
    const Workflow::Preparation prepared =
        Workflow::prepare(currentChoice(), GlobalSettings::read(FIni), *this, usb.get());
    if (prepared.status == Workflow::Preparation::Refused) {
        // The spooler's own words help whoever looks after it.
        const Workflow::Refusal &refusal = prepared.refusal;
        const bool spooler = refusal.reason == Workflow::Refusal::SpoolerUnreachable ||
                             refusal.reason == Workflow::Refusal::PrinterNotFound;
        MessageBox::error(this, spooler && !refusal.cause.isEmpty()
                                    ? QStringLiteral("%1\r\n%2").arg(refusal.text, refusal.cause)
                                    : refusal.text);
    }
    if (prepared.status != Workflow::Preparation::Ready)
        return;

    BusyCursor::set();
    startSession(prepared.plan);
    if (prepared.plan.kind == Catalogue::KindFirmware) {
        TFProgressDlg::ShowProgressDlg(this);
    } else {
        // Bootloader and PPP: no progress window; the end is still announced by it.
        FProgressDlg->hideProgressBar();
        BusyCursor::restore();
    }
}

Workflow::UpdateChoice TFMainForm::currentChoice() const
{
    Workflow::UpdateChoice choice;
    choice.model = modelIndex();
    choice.kind = qMax(0, updateKindIndex());
    choice.fileName = JvFilenameEdit->fileName();
    const int index = portIndex();
    if (index >= 0 && index < int(FChoice.portEntries().size())) {
        choice.port = FChoice.portEntries()[size_t(index)];
        if (*choice.port == Catalogue::PortEntry::Serial) {
            choice.device = serialPortName();
            if (FComPortDlg)
                choice.serial = FComPortDlg->SerialPort().line();
        } else if (*choice.port == Catalogue::PortEntry::Parallel) {
            choice.device = parallelPortName();
        }
    }
    choice.address = JvIPAddress->text();
    choice.ipPort = cxMaskEditIPPort->text();
    choice.useDefaultPasswords = cxCheckBoxDefaultPassword->isChecked();
    choice.modelText = cxComboBoxPrinterModel->currentText();
    choice.debugMode = DebugMode();
    return choice;
}

bool TFMainForm::confirmPrepare(const Workflow::UpdatePlan &plan)
{
    return MessageBox::confirm(this, plan.prepareText);
}

bool TFMainForm::ftpPassword(const QString &userName, QString &password)
{
    return TFFTPPassword::ShowFTPPassword(this, userName, password) == 1;
}

int TFMainForm::chooseUsbPrinter(const QList<TUSBPrinter> &printers)
{
    if (TFUSBPrinters::ShowUSBPrinters(this, printers) != 1)
        return NoPrinterChosen;
    return int(TFUSBPrinters::instance()->ListSelectedIndex());
}

void TFMainForm::startSession(const Workflow::UpdatePlan &plan)
{
    // The previous update is over (the thread is idle); its count of the install time, if it
    // still runs, belongs to a printer the user has moved on from.
    delete FSession;
    FSession = new UpdateSession(*FSendThread, this, FTickers);
    connect(FSession, &UpdateSession::progressChanged, this, &TFMainForm::handleProgress);
    connect(FSession, &UpdateSession::transferEnded, this, &TFMainForm::handleResult);
    connect(FSession, &UpdateSession::waitProgress, FProgressDlg, &TFProgressDlg::showWaitProgress);
    connect(FSession, &UpdateSession::updateDone, FProgressDlg,
            [dlg = FProgressDlg] { dlg->showUpdateDone(Workflow::updateDoneText()); });
    FSession->start(plan); // with the plan's install time
}

void TFMainForm::handleProgress(qint64 fileSize, qint64 bytesSent)
{
    FProgressDlg->showTransferProgress(fileSize, bytesSent);
}

void TFMainForm::handleResult(const Workflow::Outcome &outcome)
{
    switch (outcome.kind) {
    case Workflow::Outcome::Finished:
        FProgressDlg->showTransferFinished(outcome.text);
        break;
    case Workflow::Outcome::Failed:
    case Workflow::Outcome::Refused:
    case Workflow::Outcome::Unreachable: {
        // The program's text, and below it where and why when that is known, and what to do.
        QString text = outcome.text;
        if (!outcome.cause.isEmpty())
            text += QStringLiteral("\r\n%1: %2")
                        .arg(FSession ? FSession->plan().target : QString(), outcome.cause);
        if (outcome.kind == Workflow::Outcome::Unreachable)
            text += QStringLiteral("\r\n") + Workflow::nothingSentText(outcome.hint);
        else if (!outcome.hint.isEmpty())
            text += QStringLiteral("\r\n") + outcome.hint;
        MessageBox::error(this, text);
        FProgressDlg->setStatusText(outcome.text);
        FProgressDlg->closeProgress();
        BusyCursor::restore();
        break;
    }
    case Workflow::Outcome::Cancelled:
        // Over raw TCP the window closed on Cancel and says nothing more.
        if (outcome.code == SendResult::TcpCancelled)
            break;
        MessageBox::error(this, outcome.text);
        FProgressDlg->setStatusText(outcome.text);
        BusyCursor::restore();
        break;
    case Workflow::Outcome::LoginRefused:
        FProgressDlg->setStatusText(outcome.text);
        FProgressDlg->closeProgress();
        BusyCursor::restore();
        MessageBox::error(this, outcome.text);
        break;
    case Workflow::Outcome::Other:
        break; // the spooler failures of USB discovery
    }
}
