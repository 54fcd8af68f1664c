/*
 * Declares the single parallel-port dialog, held in a QPointer so that instance() reads null once
 * the dialog is destroyed.
 */
#pragma once

// The parallel port dialog: the port.

#include "portsettings.h"
#include "tfportdlg.h"

#include <QPointer>

class TFParallelPortDlg : public TFPortDlg
{
    Q_OBJECT

public:
    static TFParallelPortDlg *CreateParallelPortDlg(QWidget *parent);
    // Sets the record's port to defaultPort, lists the ports and runs the dialog modally unless it
    // is already visible.
    static void ShowParallelPortDlg(QWidget *parent, const QString &defaultPort);
    static TFParallelPortDlg *instance() { return FParallelPortDlg; }

    ~TFParallelPortDlg() override;
    const TParallelPort &ParallelPort() const { return FParallelPort; }

protected:
    bool store() override;
    void retranslateUi() override;

private:
    explicit TFParallelPortDlg(QWidget *parent);

    static QPointer<TFParallelPortDlg> FParallelPortDlg;
    TParallelPort FParallelPort;
};
