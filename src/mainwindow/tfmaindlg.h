#pragma once

// The base of every window of the program. It rebuilds the window's texts when the language
// changes: subclasses put every text they show into retranslateUi().

#include <QDialog>

class TFMainDlg : public QDialog
{
    Q_OBJECT

public:
    explicit TFMainDlg(QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;
    virtual void retranslateUi() {}
};
