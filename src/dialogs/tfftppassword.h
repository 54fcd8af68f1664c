#pragma once

// The FTP credentials dialog: the account name of the update (shown, not changeable) and the
// password typed for it. The password field keeps its text between openings in a run.

#include "widgets/tfmaindlg.h"

#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;

class TFFTPPassword : public TFMainDlg
{
    Q_OBJECT

public:
    // Shows the dialog modally for the account; the typed password comes back in password
    // whatever the result: 1 (OK) or 2 (Cancel, the close box).
    static int ShowFTPPassword(QWidget *parent, const QString &userName, QString &password);
    static TFFTPPassword *instance() { return FFTPPassword; }

    ~TFFTPPassword() override;

protected:
    void retranslateUi() override;

private:
    explicit TFFTPPassword(QWidget *parent);

    static QPointer<TFFTPPassword> FFTPPassword;
    QLabel *FLabelUser = nullptr;
    QLabel *LabelFTPUser = nullptr;
    QLabel *FLabelPassword = nullptr;
    QLineEdit *FPassword = nullptr;
    QPushButton *FOk = nullptr;
    QPushButton *FCancel = nullptr;
};
