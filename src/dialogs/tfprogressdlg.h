#pragma once

// The update progress window: the bar counts the bytes of the file in its first half and the
// printer's own update time in its second half, then "Update done" is announced.

#include "mainwindow/tfmaindlg.h"

#include <QPointer>
#include <QTimer>

#include <functional>

class QLabel;
class QPushButton;
class QStatusBar;
class TwoPhaseProgressBar;

class TFProgressDlg : public TFMainDlg
{
    Q_OBJECT

public:
    // The single instance, created with the main window as owner.
    static TFProgressDlg *CreateProgressDlg(QWidget *parent);
    // Resets the bar, Cancel and the status line; shows the window modally unless it is shown.
    static void ShowProgressDlg(QWidget *parent);
    static TFProgressDlg *instance() { return FProgressDlg; }

    ~TFProgressDlg() override;

    bool Cancel() const { return FCancel; }
    void setCancel(bool cancel) { FCancel = cancel; }
    double StepValue = 0;

    // What Cancel asks of the sender (the main window's send thread).
    void setCancelHandler(std::function<void()> handler) { FCancelHandler = std::move(handler); }
    // The update wait time in milliseconds (kept as the interval of TimerUpdateDone).
    void setUpdateWaitTime(int milliseconds) { TimerUpdateDone.setInterval(milliseconds); }
    int updateWaitTime() const { return TimerUpdateDone.interval(); }

    void setStatusText(const QString &text);
    QString statusText() const;
    // The byte phase: maximum 2 x total, overload value total, position sent.
    void showTransferProgress(qint64 total, qint64 sent);
    // Starts the wait phase after delayMs (the USB delay), unless cancelled meanwhile.
    void startWaitPhase(qint64 total, int delayMs);
    void closeProgress();

    TwoPhaseProgressBar *cxProgressBar1 = nullptr;
    QPushButton *cxButton1 = nullptr;
    QStatusBar *StatusBar = nullptr;
    QTimer TimerStepProgressBar;
    QTimer TimerUpdateDone;

protected:
    void retranslateUi() override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    explicit TFProgressDlg(QWidget *parent);
    void cxButton1Click();
    void TimerStepProgressBarTimer();
    void updateSecondsLeft();

    static QPointer<TFProgressDlg> FProgressDlg;
    bool FCancel = false;
    bool FClosing = false;
    std::function<void()> FCancelHandler;
    QTimer FWaitDelay;
    QLabel *FStatusLabel = nullptr;
    QLabel *FSecondsLeft = nullptr;
};
