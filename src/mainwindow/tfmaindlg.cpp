/*
 * Rebuilds a dialog's texts on each language change, then lets QDialog handle the event.
 */
#include "tfmaindlg.h"

#include <QEvent>

TFMainDlg::TFMainDlg(QWidget *parent)
    : QDialog(parent)
{}

void TFMainDlg::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QDialog::changeEvent(event);
}
