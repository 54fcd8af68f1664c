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

    // The ports the system knows, in its order; none: an empty list that cannot be used.
    QStringList ports;
    SystemPorts::ListSystemPorts(kind, ports);
    cxComboBoxPort->addItems(ports);
    cxComboBoxPort->setCurrentIndex(ports.isEmpty() ? -1 : 0);
    cxComboBoxPort->setEnabled(!ports.isEmpty());
}

QString TFPortDlg::shownPort() const
{
    return cxComboBoxPort->currentText();
}

void TFPortDlg::showFrom(const QString &defaultPort)
{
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
