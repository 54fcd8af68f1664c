#include "tfprogressdlg.h"

#include "busycursor.h"
#include "messagebox.h"
#include "translation/tr.h"
#include "twophaseprogressbar.h"
#include "workflow/updateworkflow.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include <cmath>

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
    if (!dlg->isVisible()) {
        // Modal for the whole program, without a nested event loop: the update goes on through
        // the send thread's notifications while the window is up.
        dlg->FClosing = false;
        dlg->setWindowModality(Qt::ApplicationModal);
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
    FStatusLabel = new QLabel(StatusBar);
    FStatusLabel->setObjectName(QStringLiteral("StatusText"));
    // Long state texts wrap instead of pushing the seconds left out of sight.
    FStatusLabel->setWordWrap(true);
    FStatusLabel->setMinimumWidth(1);
    FSecondsLeft = new QLabel(StatusBar);
    FSecondsLeft->setObjectName(QStringLiteral("SecondsLeft"));
    StatusBar->addWidget(FStatusLabel, 1);
    StatusBar->addPermanentWidget(FSecondsLeft);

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

    TimerStepProgressBar.setInterval(1000);
    connect(&TimerStepProgressBar, &QTimer::timeout, this,
            &TFProgressDlg::TimerStepProgressBarTimer);
    TimerUpdateDone.setInterval(24000); // holds the update wait time; never started
    FWaitDelay.setSingleShot(true);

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

void TFProgressDlg::startWaitPhase(qint64 total, int delayMs)
{
    const auto start = [this, total] {
        if (FCancel)
            return;
        StepValue = double(total) / (double(TimerUpdateDone.interval()) / 1000.0);
        TimerStepProgressBar.start();
        updateSecondsLeft();
    };
    FWaitDelay.disconnect();
    if (delayMs <= 0) {
        start();
        return;
    }
    connect(&FWaitDelay, &QTimer::timeout, this, start);
    FWaitDelay.start(delayMs);
}

void TFProgressDlg::TimerStepProgressBarTimer()
{
    cxProgressBar1->setPosition(cxProgressBar1->position() + StepValue);
    if (cxProgressBar1->position() < cxProgressBar1->maximum()) {
        updateSecondsLeft();
        return;
    }
    TimerStepProgressBar.stop();
    updateSecondsLeft();
    BusyCursor::restore();
    const QString done = Workflow::updateDoneText();
    setStatusText(done);
    // The box comes up over the window, which goes once the box has been dismissed.
    MessageBox::information(isVisible() ? this : parentWidget(), done);
    closeProgress();
    setStatusText(QString());
}

void TFProgressDlg::updateSecondsLeft()
{
    if (!TimerStepProgressBar.isActive() || StepValue <= 0) {
        FSecondsLeft->clear();
        return;
    }
    const double left = cxProgressBar1->maximum() - cxProgressBar1->position();
    const int seconds = int(std::ceil(left / StepValue - 1e-9));
    FSecondsLeft->setText(seconds == 1 ? tr("1 second left") : tr("%1 seconds left").arg(seconds));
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
