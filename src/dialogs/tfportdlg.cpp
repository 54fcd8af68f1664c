#include "tfportdlg.h"

#include "widgets/plaintext.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFPortDlg::TFPortDlg(QWidget *parent, SystemPorts::Kind kind, const QString &objectName)
    : TFMainDlg(parent)
    , FKind(kind)
{
    setObjectName(objectName);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    cxGroupBox = new QGroupBox(this);
    cxGroupBox->setObjectName(QStringLiteral("cxGroupBox"));
    FRows = new QFormLayout(cxGroupBox);
    cxLabelPort = PlainText::label(cxGroupBox);
    cxComboBoxPort = new QComboBox(cxGroupBox);
    cxComboBoxPort->setObjectName(QStringLiteral("cxComboBoxPort"));
    cxComboBoxPort->setMinimumWidth(160);
    cxLabelPort->setBuddy(cxComboBoxPort);
    FRows->addRow(cxLabelPort, cxComboBoxPort);

    cxButtonOk = new QPushButton(this);
    cxButtonOk->setObjectName(QStringLiteral("cxButtonOk"));
    cxButtonOk->setDefault(true);
    connect(cxButtonOk, &QPushButton::clicked, this, &TFPortDlg::accept);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cxButtonOk);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(cxGroupBox);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The ports are listed when the dialog opens (listPorts).
    cxComboBoxPort->setEnabled(false);
}

void TFPortDlg::listPorts()
{
    // The ports the system knows now, in its order: an adapter plugged in since the last opening
    // is there. The port shown stays when it is still there. None: an empty list that cannot be
    // used.
    const QString shown = cxComboBoxPort->currentText();
    QStringList ports;
    SystemPorts::ListSystemPorts(FKind, ports);
    cxComboBoxPort->clear();
    cxComboBoxPort->addItems(ports);
    const int kept = cxComboBoxPort->findText(shown, Qt::MatchExactly);
    cxComboBoxPort->setCurrentIndex(kept >= 0 ? kept : (ports.isEmpty() ? -1 : 0));
    cxComboBoxPort->setEnabled(!ports.isEmpty());
}

QString TFPortDlg::shownPort() const
{
    return cxComboBoxPort->currentText();
}

void TFPortDlg::showFrom(const QString &defaultPort)
{
    if (!isVisible())
        listPorts();
    const int index = cxComboBoxPort->findText(defaultPort, Qt::MatchExactly);
    if (index >= 0)
        cxComboBoxPort->setCurrentIndex(index);
    if (isVisible())
        return;
    // Sized by its layout before it is centred on its owner.
    ensurePolished();
    adjustSize();
    exec();
}

void TFPortDlg::accept()
{
    if (store())
        TFMainDlg::accept();
}

void TFPortDlg::reject()
{
    // Escape and the close box store like OK: there is no way to close without storing.
    if (store())
        TFMainDlg::reject();
}

void TFPortDlg::retranslateUi()
{
    cxLabelPort->setText(tr("Port:"));
    cxButtonOk->setText(tr("&OK"));
}
