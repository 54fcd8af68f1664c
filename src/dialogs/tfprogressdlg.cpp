#include "tfprogressdlg.h"

#include "translation/tr.h"
#include "twophaseprogressbar.h"
#include "widgets/busycursor.h"
#include "widgets/messagebox.h"
#include "widgets/plaintext.h"
#include "workflow/updateworkflow.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

QPointer<TFProgressDlg> TFProgressDlg::FProgressDlg;

TFProgressDlg *TFProgressDlg::CreateProgressDlg(QWidget *parent)
{
    if (!FProgressDlg)
        FProgressDlg = new TFProgressDlg(parent);
    return FProgressDlg;
}

void TFProgressDlg::ShowProgressDlg(QWidget *parent)
{
    TFProgressDlg *dlg = CreateProgressDlg(parent);
    dlg->cxProgressBar1->setVisible(true);
    dlg->cxButton1->setEnabled(true);
    dlg->cxProgressBar1->setPosition(0);
    dlg->setStatusText(QString());
    dlg->FSecondsLeft = -1;
    dlg->updateSecondsLeft();
    if (!dlg->isVisible()) {
        // Modal for the whole program, without a nested event loop: the update goes on through
        // the session's notifications while the window is up. Its size comes from its layout,
        // which must have given it before the window is centred on its owner.
        dlg->FClosing = false;
        dlg->setWindowModality(Qt::ApplicationModal);
        dlg->ensurePolished();
        dlg->adjustSize();
        dlg->show();
        dlg->cxButton1->setFocus();
    }
}

TFProgressDlg::TFProgressDlg(QWidget *parent)
    : TFMainDlg(parent)
{
    setObjectName(QStringLiteral("FProgressDlg"));
    // A tool window with a title and no title-bar buttons: it closes through Cancel or the end.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    cxProgressBar1 = new TwoPhaseProgressBar(this);
    cxProgressBar1->setObjectName(QStringLiteral("cxProgressBar1"));
    cxProgressBar1->setMinimumSize(420, 24);

    cxButton1 = new QPushButton(this);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    // Enter must not cancel an update by accident: no default button here.
    cxButton1->setAutoDefault(false);
    cxButton1->setDefault(false);
    connect(cxButton1, &QPushButton::clicked, this, &TFProgressDlg::cxButton1Click);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    FStatusLabel = PlainText::label(StatusBar);
    FStatusLabel->setObjectName(QStringLiteral("StatusText"));
    // Long state texts wrap instead of pushing the seconds left out of sight.
    FStatusLabel->setWordWrap(true);
    FStatusLabel->setMinimumWidth(1);
    FSecondsLeftLabel = PlainText::label(StatusBar);
    FSecondsLeftLabel->setObjectName(QStringLiteral("SecondsLeft"));
    StatusBar->addWidget(FStatusLabel, 1);
    StatusBar->addPermanentWidget(FSecondsLeftLabel);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cxButton1);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 12, 10, 0);
    layout->addWidget(cxProgressBar1);
    layout->addLayout(buttons);
    layout->addWidget(StatusBar);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    retranslateUi();
}

TFProgressDlg::~TFProgressDlg() = default;

void TFProgressDlg::retranslateUi()
{
    setWindowTitle(tr("Update progress"));
    cxButton1->setText(tr("&Cancel"));
    updateSecondsLeft();
}

void TFProgressDlg::setStatusText(const QString &text)
{
    FStatusLabel->setText(Texts::forDisplay(text));
    FStatusLabel->setProperty("sourceText", text);
}

QString TFProgressDlg::statusText() const
{
    return FStatusLabel->property("sourceText").toString();
}

void TFProgressDlg::showTransferProgress(qint64 total, qint64 sent)
{
    setStatusText(Workflow::transferringText());
    cxProgressBar1->setMaximum(2.0 * double(total));
    cxProgressBar1->setOverloadValue(double(total));
    cxProgressBar1->setPosition(double(sent));
}

void TFProgressDlg::showTransferFinished(const QString &text)
{
    setStatusText(text);
    cxButton1->setEnabled(false);
}

void TFProgressDlg::showWaitProgress(double position, int secondsLeft)
{
    cxProgressBar1->setPosition(position);
    FSecondsLeft = secondsLeft;
    updateSecondsLeft();
}

void TFProgressDlg::showUpdateDone(const QString &text)
{
    FSecondsLeft = -1;
    updateSecondsLeft();
    BusyCursor::restore();
    setStatusText(text);
    // The box comes up over the window, which goes once the box has been dismissed.
    MessageBox::information(isVisible() ? this : parentWidget(), text);
    closeProgress();
    setStatusText(QString());
}

void TFProgressDlg::hideProgressBar()
{
    cxProgressBar1->setVisible(false);
}

void TFProgressDlg::updateSecondsLeft()
{
    if (FSecondsLeft <= 0) {
        FSecondsLeftLabel->clear();
        return;
    }
    FSecondsLeftLabel->setText(FSecondsLeft == 1 ? tr("1 second left")
                                                 : tr("%1 seconds left").arg(FSecondsLeft));
}

void TFProgressDlg::cxButton1Click()
{
    FCancel = true;
    BusyCursor::restore();
    if (FCancelHandler)
        FCancelHandler();
    closeProgress();
}

void TFProgressDlg::closeProgress()
{
    FClosing = true;
    hide();
}

void TFProgressDlg::keyPressEvent(QKeyEvent *event)
{
    // Escape would close the window behind the update's back; Cancel is the way out.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return ||
        event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    TFMainDlg::keyPressEvent(event);
}

void TFProgressDlg::closeEvent(QCloseEvent *event)
{
    // Only the program closes this window (Cancel, a failure, the end of the update).
    if (!FClosing && isVisible())
        event->ignore();
    else
        TFMainDlg::closeEvent(event);
}
