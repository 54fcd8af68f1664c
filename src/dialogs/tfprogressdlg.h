#pragma once

// The update progress window: the bar counts the bytes of the file in its first half and the
// printer's own install time in its second half, then "Update done" is announced. The window
// only draws: the update session decides when each phase begins and ends.

#include "widgets/tfmaindlg.h"

#include <QPointer>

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
    // Resets the bar, Cancel and the status line; shows the window modally, centred on its
    // owner, unless it is shown already.
    static void ShowProgressDlg(QWidget *parent);
    static TFProgressDlg *instance() { return FProgressDlg; }

    ~TFProgressDlg() override;

    // Set when the user pressed Cancel; cleared by the Update command.
    bool Cancel() const { return FCancel; }
    void setCancel(bool cancel) { FCancel = cancel; }
    // What Cancel asks of the update.
    void setCancelHandler(std::function<void()> handler) { FCancelHandler = std::move(handler); }
    // The install time of the selected model and update kind, in milliseconds.
    void setUpdateWaitTime(int milliseconds) { FUpdateWaitMs = milliseconds; }
    int updateWaitTime() const { return FUpdateWaitMs; }

    void setStatusText(const QString &text);
    QString statusText() const;
    // The byte phase: maximum 2 x total, overload value total, position sent.
    void showTransferProgress(qint64 total, qint64 sent);
    // The file is out: the state text, and Cancel can no longer be pressed.
    void showTransferFinished(const QString &text);
    // The install phase: the bar's position and the seconds left.
    void showWaitProgress(double position, int secondsLeft);
    // The end: the default cursor, the state text, the "Update done" box, the window closed.
    void showUpdateDone(const QString &text);
    // Updates without the window (bootloader, PPP): the bar is hidden.
    void hideProgressBar();
    void closeProgress();

protected:
    void retranslateUi() override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    explicit TFProgressDlg(QWidget *parent);
    void cxButton1Click();
    void updateSecondsLeft();

    static QPointer<TFProgressDlg> FProgressDlg;
    bool FCancel = false;
    bool FClosing = false;
    int FUpdateWaitMs = 24000;
    int FSecondsLeft = -1;
    std::function<void()> FCancelHandler;
    TwoPhaseProgressBar *cxProgressBar1 = nullptr;
    QPushButton *cxButton1 = nullptr;
    QStatusBar *StatusBar = nullptr;
    QLabel *FStatusLabel = nullptr;
    QLabel *FSecondsLeftLabel = nullptr;
};
