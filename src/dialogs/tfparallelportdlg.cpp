/*
 * The parallel-port dialog adds only its titles to the shared port dialog. store just copies the
 * shown port into the record, so closing never fails.
 */
#include "tfparallelportdlg.h"

#include <QGroupBox>

QPointer<TFParallelPortDlg> TFParallelPortDlg::FParallelPortDlg;

TFParallelPortDlg *TFParallelPortDlg::CreateParallelPortDlg(QWidget *parent)
{
    if (!FParallelPortDlg)
        FParallelPortDlg = new TFParallelPortDlg(parent);
    // The port is reset on every call; ShowParallelPortDlg skips this when the dialog exists,
    // because defaultPort replaces the port right after.
    FParallelPortDlg->FParallelPort.Port = SystemPorts::defaultPort(SystemPorts::Kind::Parallel);
    return FParallelPortDlg;
}

void TFParallelPortDlg::ShowParallelPortDlg(QWidget *parent, const QString &defaultPort)
{
    TFParallelPortDlg *dlg =
        FParallelPortDlg ? FParallelPortDlg.data() : CreateParallelPortDlg(parent);
    dlg->FParallelPort.Port = defaultPort;
    dlg->showFrom(defaultPort);
}

TFParallelPortDlg::TFParallelPortDlg(QWidget *parent)
    : TFPortDlg(parent, SystemPorts::Kind::Parallel, QStringLiteral("FParallelPortDlg"))
{
    retranslateUi();
}

TFParallelPortDlg::~TFParallelPortDlg() = default;

bool TFParallelPortDlg::store()
{
    FParallelPort.Port = shownPort();
    return true;
}

void TFParallelPortDlg::retranslateUi()
{
    TFPortDlg::retranslateUi();
    setWindowTitle(tr("Configure parallel port"));
    cxGroupBox->setTitle(tr("Parallel port settings"));
}
