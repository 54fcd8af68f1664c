#pragma once

// The base of every window of the program. It rebuilds the window's texts when the language
// changes: subclasses put every text they show into retranslateUi().

#include <QDialog>

class QPushButton;

class TFMainDlg : public QDialog
{
    Q_OBJECT

public:
    explicit TFMainDlg(QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;
    virtual void retranslateUi() {}
    // The OK button (named ButtonOK: the default button, disabled until the dialog enables it)
    // that accepts, and the Cancel button (ButtonCancel) that rejects; their texts are the
    // dialog's to set.
    void createOkCancel(QPushButton *&ok, QPushButton *&cancel);
};
