/*
 * Puts up the web component's windows. TWebDlProgress shows the bytes received and a percentage
 * bar, and turns Cancel or Escape into a single cancelClicked signal. attach creates a Binder,
 * owned by the component, that reacts to its signals. It shows a wait window for each wait and
 * hides it afterwards, and it opens a new progress window for each download and deletes it when
 * the download ends. It sets the busy cursor at each start and restores it at each end, and the
 * component's messages reach message boxes through a hook.
 */
#include "webwindows.h"

#include "translation/tr.h"
#include "web/infopage.h"
#include "web/webfileinfo.h"
#include "widgets/busycursor.h"
#include "widgets/messagebox.h"
#include "widgets/plaintext.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TWebDlProgress::TWebDlProgress(QWidget *parent)
    : TFMainDlg(parent)
{
    setObjectName(QStringLiteral("WebDlProgress"));
    // The title bar has no buttons, so the window is left only through Cancel.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowModality(Qt::ApplicationModal);
    lblDownloading = PlainText::label(this);
    lblDownloading->setObjectName(QStringLiteral("lblDownloading"));
    lblDownloading->setAlignment(Qt::AlignCenter);
    pbarProgress = new QProgressBar(this);
    pbarProgress->setObjectName(QStringLiteral("pbarProgress"));
    pbarProgress->setRange(0, 100);
    pbarProgress->setTextVisible(false);
    pbarProgress->setFixedSize(225, 21);
    QPalette bar = pbarProgress->palette();
    // The bar's fill colour comes from the Highlight role of its own palette.
    bar.setColor(QPalette::Highlight, QColor(0x28, 0xD3, 0x00));
    pbarProgress->setPalette(bar);
    lblProgress = PlainText::label(this);
    lblProgress->setObjectName(QStringLiteral("lblProgress"));
    lblProgress->setAlignment(Qt::AlignCenter);
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // As the default button, Cancel is pressed by Enter.
    btnCancel->setDefault(true);
    // The button and Escape both end in reject, which raises cancelClicked.
    connect(btnCancel, &QPushButton::clicked, this, &TWebDlProgress::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnCancel);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblDownloading);
    layout->addWidget(pbarProgress, 0, Qt::AlignHCenter);
    layout->addWidget(lblProgress);
    layout->addLayout(buttons);
    setMinimumWidth(272);
    retranslateUi();
}

void TWebDlProgress::retranslateUi()
{
    setWindowTitle(tr("Download progress"));
    btnCancel->setText(tr("&Cancel"));
}

void TWebDlProgress::setCaption(const QString &text)
{
    lblDownloading->setText(text);
}

void TWebDlProgress::showProgress(qint64 received, qint64 total)
{
    // Once the download is cancelled, later reports leave the text and the bar as they are.
    if (FUserCancel)
        return;
    QString text = tr("%s of %s bytes received.");
    // Each %s in turn takes the next number, received first and then total; if the translated text
    // has fewer markers, the numbers left over are not shown.
    for (const qint64 number : {received, total}) {
        const qsizetype at = text.indexOf(QLatin1String("%s"));
        if (at >= 0)
            text.replace(at, 2, InfoPage::thousands(number));
    }
    lblProgress->setText(text);
    // An unannounced total (-1) or a total of 0 leaves the bar as it is. Example: 512 of 2048
    // gives 25; a lower percentage later is ignored, and more than the total is capped at 100.
    if (total > 0) {
        const int percent = int(received * 100 / total);
        if (percent > pbarProgress->value())
            pbarProgress->setValue(qMin(percent, 100));
    }
}

void TWebDlProgress::reject()
{
    // Emits once per window and does not close it; the window stays up until its owner hides it.
    if (FUserCancel)
        return;
    FUserCancel = true;
    emit cancelClicked();
}

namespace WebWindows {

namespace {

// "Please wait": no way to close it; it goes when the request ends.
class WaitWindow : public QDialog
{
public:
    explicit WaitWindow(QWidget *parent)
        : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    {}

protected:
    // Escape does nothing.
    void reject() override {}
};

// Opens and closes the windows of one component; a child of the component.
class Binder : public QObject
{
public:
    // As a child of the component, the binder is deleted with it.
    Binder(TtavWebFileInfo &web, QWidget *parent)
        : QObject(&web)
        , FWeb(web)
        , FParent(parent)
    {
        connect(&web, &TtavWebFileInfo::waitStarted, this, &Binder::waitStarted);
        connect(&web, &TtavWebFileInfo::waitFinished, this, &Binder::waitFinished);
        connect(&web, &TtavWebFileInfo::downloadStarted, this, &Binder::downloadStarted);
        connect(&web, &TtavWebFileInfo::downloadProgress, this, [this](qint64 r, qint64 t) {
            // Reports that come while no progress window exists are dropped.
            if (FProgress)
                FProgress->showProgress(r, t);
        });
        connect(&web, &TtavWebFileInfo::downloadFinished, this, &Binder::downloadFinished);
    }

private:
    void waitStarted(const QString &text)
    {
        // Created on the first wait and reused for later ones.
        if (!FWait) {
            FWait = new WaitWindow(FParent);
            FWait->setObjectName(QStringLiteral("PleaseWait"));
            FWait->setWindowModality(Qt::ApplicationModal);
            FWaitText = PlainText::label(FWait);
            FWaitText->setObjectName(QStringLiteral("WaitText"));
            FWaitText->setAlignment(Qt::AlignCenter);
            auto *layout = new QVBoxLayout(FWait);
            layout->addWidget(FWaitText);
            FWait->setMinimumSize(300, 70);
        }
        FWait->setWindowTitle(Texts::tr("Please wait"));
        FWaitText->setText(text);
        FWait->show();
        // Each start sets the busy cursor, and the matching finish restores it.
        BusyCursor::set();
    }

    // Kept for the next fetch: the firmware list fetches twelve pages one after the other.
    void waitFinished()
    {
        BusyCursor::restore();
        if (FWait)
            FWait->hide();
    }

    void downloadStarted(const QString &caption)
    {
        // Each download gets a fresh window; the previous one was deleted when its download
        // finished.
        FProgress = new TWebDlProgress(FParent);
        FProgress->setCaption(caption);
        // Cancel in the window asks the component to cancel; the window itself stays until
        // downloadFinished.
        connect(FProgress, &TWebDlProgress::cancelClicked, &FWeb, &TtavWebFileInfo::cancel);
        FProgress->show();
        BusyCursor::set();
    }

    void downloadFinished()
    {
        BusyCursor::restore();
        if (FProgress) {
            FProgress->hide();
            // Deleted once pending events are handled; FProgress then turns null, so late progress
            // reports are dropped.
            FProgress->deleteLater();
        }
    }

    TtavWebFileInfo &FWeb;
    QWidget *FParent;
    QPointer<QDialog> FWait;
    QLabel *FWaitText = nullptr;
    QPointer<TWebDlProgress> FProgress;
};

} // namespace

void attach(TtavWebFileInfo &web, QWidget *parent)
{
    new Binder(web, parent);
    // The busy cursor is restored before each box, so the user answers the box with the normal
    // cursor.
    web.setMessageHook([parent](TtavWebFileInfo::MessageKind kind, const QString &text) {
        BusyCursor::restore();
        if (kind == TtavWebFileInfo::MessageKind::Error)
            MessageBox::error(parent, text);
        else
            MessageBox::information(parent, text);
    });
}

} // namespace WebWindows
