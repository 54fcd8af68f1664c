/*
 * Base dialog that calls the subclass's retranslateUi on each language change before the usual
 * QDialog handling. It also builds the shared OK and Cancel pair, wired to accept and reject.
 */
#include "tfmaindlg.h"

#include <QEvent>
#include <QPushButton>

TFMainDlg::TFMainDlg(QWidget *parent)
    : QDialog(parent)
{}

void TFMainDlg::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}

void TFMainDlg::createOkCancel(QPushButton *&ok, QPushButton *&cancel)
{
    ok = new QPushButton(this);
    ok->setObjectName(QStringLiteral("ButtonOK"));
    ok->setDefault(true);
    ok->setEnabled(false);
    cancel = new QPushButton(this);
    cancel->setObjectName(QStringLiteral("ButtonCancel"));
    // Stops Cancel from becoming the default button when it gets focus, so Enter keeps going to
    // OK.
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}
