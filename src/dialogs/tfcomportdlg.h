#pragma once

// The serial port dialog: the port and its line settings (speed, data bits, stop bits, parity).

#include "portsettings.h"
#include "tfportdlg.h"

#include <QPointer>

class QLineEdit;

class TFComPortDlg : public TFPortDlg
{
    Q_OBJECT

public:
    // The single instance, owned by the main window; its record starts at the default port.
    static TFComPortDlg *CreateSerialPortDlg(QWidget *parent);
    // The record's port becomes defaultPort; the dialog selects it when listed and is shown
    // modally. The caller reads SerialPort() afterwards.
    static void ShowSerialPortDlg(QWidget *parent, const QString &defaultPort);
    static TFComPortDlg *instance() { return FComPortDlg; }

    ~TFComPortDlg() override;
    const TSerialPort &SerialPort() const { return FSerialPort; }

protected:
    bool store() override;
    void retranslateUi() override;

private:
    explicit TFComPortDlg(QWidget *parent);

    static QPointer<TFComPortDlg> FComPortDlg;
    TSerialPort FSerialPort;
    QLabel *cxLabelSpeed = nullptr;
    QComboBox *cxComboBoxSpeed = nullptr;
    QLabel *cxLabelBauds = nullptr;
    QLabel *cxLabelDataBits = nullptr;
    QLineEdit *cxTextEditDataBits = nullptr;
    QLabel *cxLabelStopBits = nullptr;
    QComboBox *cxComboBoxStopBits = nullptr;
    QLabel *cxLabelParity = nullptr;
    QComboBox *cxComboBoxParity = nullptr;
};
