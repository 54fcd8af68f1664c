#pragma once

// The windows of the web component in the program's window: "Please wait" while a page is
// fetched, "Download progress" with Cancel while a file is downloaded, and the component's
// messages as message boxes. Both windows keep the rest of the program from input while the
// request runs, and show the busy cursor.

#include "widgets/tfmaindlg.h"

#include <QPointer>

class QLabel;
class QProgressBar;
class QPushButton;
class TtavWebFileInfo;

// The download progress window.
class TWebDlProgress : public TFMainDlg
{
    Q_OBJECT

public:
    explicit TWebDlProgress(QWidget *parent = nullptr);

    void setCaption(const QString &text);
    // received of total bytes (total -1: not announced); the bar never moves back.
    void showProgress(qint64 received, qint64 total);
    bool userCancel() const { return FUserCancel; }

signals:
    void cancelClicked();

protected:
    void retranslateUi() override;
    void reject() override; // Escape is Cancel

private:
    QLabel *lblDownloading = nullptr;
    QProgressBar *pbarProgress = nullptr;
    QLabel *lblProgress = nullptr;
    QPushButton *btnCancel = nullptr;
    bool FUserCancel = false;
};

namespace WebWindows {

// Shows the component's wait and progress windows over parent and its messages as boxes.
void attach(TtavWebFileInfo &web, QWidget *parent);

} // namespace WebWindows
