/*
 * Builds the single FTP password dialog and runs it modally for one account at a time. The
 * password field is never cleared, so the text typed at the last opening is offered again,
 * selected so that typing replaces it. The OK button is enabled only while the field is not empty.
 */
#include "tfftppassword.h"

#include "widgets/plaintext.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

QPointer<TFFTPPassword> TFFTPPassword::FFTPPassword;

int TFFTPPassword::ShowFTPPassword(QWidget *parent, const QString &userName, QString &password)
{
    if (!FFTPPassword)
        FFTPPassword = new TFFTPPassword(parent);
    TFFTPPassword *dlg = FFTPPassword;
    dlg->LabelFTPUser->setText(userName);
    // This is set here as well, because textChanged fires only on a change and the kept text may
    // already be in the field.
    dlg->FOk->setEnabled(!dlg->FPassword->text().isEmpty());
    dlg->FPassword->setFocus();
    dlg->FPassword->selectAll();
    dlg->ensurePolished();
    // The dialog is resized to its layout before exec, because the user-name label changes width
    // with each account.
    dlg->adjustSize();
    // Any result other than Accepted, such as the close box or Escape, counts as 2.
    const int result = dlg->exec() == QDialog::Accepted ? 1 : 2;
    // The password is read after exec whether or not the dialog was accepted; the caller checks
    // the result.
    password = dlg->FPassword->text();
    return result;
}

TFFTPPassword::TFFTPPassword(QWidget *parent)
    : TFMainDlg(parent)
{
    setObjectName(QStringLiteral("FFTPPassword"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    FLabelUser = PlainText::label(this);
    LabelFTPUser = PlainText::label(this);
    LabelFTPUser->setObjectName(QStringLiteral("LabelFTPUser"));
    QFont bold = LabelFTPUser->font();
    bold.setBold(true);
    LabelFTPUser->setFont(bold);
    FLabelPassword = PlainText::label(this);
    FPassword = new QLineEdit(this);
    FPassword->setObjectName(QStringLiteral("EditFTPPassword"));
    FPassword->setEchoMode(QLineEdit::Password);
    FPassword->setMinimumWidth(180);
    FLabelPassword->setBuddy(FPassword);

    createOkCancel(FOk, FCancel);
    // OK only with a password; Enter is OK, so an empty field takes no Enter either.
    connect(FPassword, &QLineEdit::textChanged, this,
            [this](const QString &text) { FOk->setEnabled(!text.isEmpty()); });

    auto *rows = new QFormLayout;
    rows->addRow(FLabelUser, LabelFTPUser);
    rows->addRow(FLabelPassword, FPassword);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(FOk);
    buttons->addWidget(FCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(rows);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    retranslateUi();
}

TFFTPPassword::~TFFTPPassword() = default;

void TFFTPPassword::retranslateUi()
{
    setWindowTitle(tr("FTP access"));
    FLabelUser->setText(tr("Username:"));
    FLabelPassword->setText(tr("Password:"));
    FOk->setText(tr("&OK"));
    FCancel->setText(tr("&Cancel"));
}
