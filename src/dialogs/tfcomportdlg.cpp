/*
 * Builds the single serial-port dialog on top of the shared port dialog, adding speed, data-bit,
 * stop-bit and parity rows to its form. Each combo item carries the number stored in the
 * TSerialPort record as its item data, and its text is only for display. store copies the widgets
 * into the record when the dialog closes and refuses data-bit text that is not a whole number. The
 * static helpers reuse the instance held in a QPointer.
 */
#include "tfcomportdlg.h"

#include "widgets/messagebox.h"
#include "widgets/plaintext.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

QPointer<TFComPortDlg> TFComPortDlg::FComPortDlg;

TFComPortDlg *TFComPortDlg::CreateSerialPortDlg(QWidget *parent)
{
    if (!FComPortDlg)
        FComPortDlg = new TFComPortDlg(parent);
    // The port is reset on every call, even when the dialog already existed.
    FComPortDlg->FSerialPort.Port = SystemPorts::defaultPort(SystemPorts::Kind::Serial);
    return FComPortDlg;
}

void TFComPortDlg::ShowSerialPortDlg(QWidget *parent, const QString &defaultPort)
{
    // The existing dialog is reused without resetting its port to the system default, because
    // defaultPort replaces it next.
    TFComPortDlg *dlg = FComPortDlg ? FComPortDlg.data() : CreateSerialPortDlg(parent);
    dlg->FSerialPort.Port = defaultPort;
    dlg->showFrom(defaultPort);
}

TFComPortDlg::TFComPortDlg(QWidget *parent)
    : TFPortDlg(parent, SystemPorts::Kind::Serial, QStringLiteral("FComPortDlg"))
{
    cxLabelSpeed = PlainText::label(cxGroupBox);
    cxComboBoxSpeed = new QComboBox(cxGroupBox);
    cxComboBoxSpeed->setObjectName(QStringLiteral("cxComboBoxSpeed"));
    // The item data is the speed as a number, and store reads it back with toUInt.
    for (const quint32 speed : {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400})
        cxComboBoxSpeed->addItem(QString::number(speed), speed);
    cxLabelBauds = PlainText::label(cxGroupBox);
    auto *speedRow = new QHBoxLayout;
    speedRow->addWidget(cxComboBoxSpeed, 1);
    speedRow->addWidget(cxLabelBauds);
    cxLabelSpeed->setBuddy(cxComboBoxSpeed);
    FRows->addRow(cxLabelSpeed, speedRow);

    cxLabelDataBits = PlainText::label(cxGroupBox);
    cxTextEditDataBits = new QLineEdit(cxGroupBox);
    cxTextEditDataBits->setObjectName(QStringLiteral("cxTextEditDataBits"));
    // With one character, only data bits from 0 to 9 can be typed; the width fits two digits plus
    // a margin.
    cxTextEditDataBits->setMaxLength(1);
    cxTextEditDataBits->setMaximumWidth(
        cxTextEditDataBits->fontMetrics().horizontalAdvance(QStringLiteral("00")) + 16);
    cxLabelDataBits->setBuddy(cxTextEditDataBits);
    FRows->addRow(cxLabelDataBits, cxTextEditDataBits);

    cxLabelStopBits = PlainText::label(cxGroupBox);
    cxComboBoxStopBits = new QComboBox(cxGroupBox);
    cxComboBoxStopBits->setObjectName(QStringLiteral("cxComboBoxStopBits"));
    // The data 0, 1 and 2 are the record's stop-bit codes, not the values shown: "1.5" is stored
    // as 1.
    cxComboBoxStopBits->addItem(QStringLiteral("1"), 0);
    cxComboBoxStopBits->addItem(QStringLiteral("1.5"), 1);
    cxComboBoxStopBits->addItem(QStringLiteral("2"), 2);
    cxLabelStopBits->setBuddy(cxComboBoxStopBits);
    FRows->addRow(cxLabelStopBits, cxComboBoxStopBits);

    cxLabelParity = PlainText::label(cxGroupBox);
    cxComboBoxParity = new QComboBox(cxGroupBox);
    cxComboBoxParity->setObjectName(QStringLiteral("cxComboBoxParity"));
    // The texts are empty for now; retranslateUi names them None, Odd and Even in data order 0, 1,
    // 2.
    for (int parity = 0; parity < 3; ++parity)
        cxComboBoxParity->addItem(QString(), parity);
    cxLabelParity->setBuddy(cxComboBoxParity);
    FRows->addRow(cxLabelParity, cxComboBoxParity);

    // What the dialog shows at first is what the record holds at first.
    const TSerialPort initial;
    // findData gives -1 when a default is not a listed value, and the combo then has no selection.
    cxComboBoxSpeed->setCurrentIndex(cxComboBoxSpeed->findData(initial.BaudRate));
    cxTextEditDataBits->setText(QString::number(initial.ByteSize));
    cxComboBoxStopBits->setCurrentIndex(cxComboBoxStopBits->findData(initial.StopBits));
    cxComboBoxParity->setCurrentIndex(cxComboBoxParity->findData(initial.Parity));
    retranslateUi();
}

TFComPortDlg::~TFComPortDlg() = default;

bool TFComPortDlg::store()
{
    FSerialPort.Port = shownPort();
    FSerialPort.BaudRate = cxComboBoxSpeed->currentData().toUInt();
    // A whole number, any digit, stored as it is; anything else keeps the dialog open.
    bool ok = false;
    // An empty field or a letter fails toUInt here; "8" gives 8.
    const uint dataBits = cxTextEditDataBits->text().toUInt(&ok);
    if (!ok) {
        MessageBox::error(
            this, tr("'%1' is not a valid number of data bits.").arg(cxTextEditDataBits->text()));
        cxTextEditDataBits->setFocus();
        return false;
    }
    FSerialPort.ByteSize = quint8(dataBits);
    FSerialPort.StopBits = quint8(cxComboBoxStopBits->currentData().toUInt());
    FSerialPort.Parity = quint8(cxComboBoxParity->currentData().toUInt());
    return true;
}

void TFComPortDlg::retranslateUi()
{
    TFPortDlg::retranslateUi();
    setWindowTitle(tr("Configure serial port"));
    cxGroupBox->setTitle(tr("Serial port settings"));
    cxLabelSpeed->setText(tr("Speed:"));
    cxLabelBauds->setText(tr("bauds"));
    cxLabelDataBits->setText(tr("Data bits:"));
    cxLabelStopBits->setText(tr("Stop bits:"));
    cxLabelParity->setText(tr("Parity:"));
    cxComboBoxParity->setItemText(0, tr("None"));
    cxComboBoxParity->setItemText(1, tr("Odd"));
    cxComboBoxParity->setItemText(2, tr("Even"));
}
