// The main window's web commands: the last available firmware and the update check.

#include "dialogs/savedialog.h"
#include "dialogs/tffirmwareversiondlg.h"
#include "dialogs/webwindows.h"
#include "tfmainform.h"
#include "translation/tr.h"
#include "web/programpage.h"
#include "web/webfileinfo.h"
#include "widgets/busycursor.h"
#include "widgets/messagebox.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace {

// The update check's questions, answered by the user in boxes and the save dialog.
class WindowQuestions : public TtavWebFileInfo::Questions
{
public:
    explicit WindowQuestions(TFMainForm *window)
        : FWindow(window)
    {}

    bool confirmDownload(const QString &text) override { return MessageBox::ask(FWindow, text); }

    std::optional<TtavWebFileInfo::SaveAs> chooseUpdateFile(const QString &proposed) override
    {
        const QStringList filters{Texts::tr("Application (*.exe)"),
                                  Texts::tr("Zipped File (*.zip)"),
                                  Texts::tr("All Files (*.*)") + QLatin1String(" (*)")};
        const SaveDialog::Choice choice = SaveDialog::ask(FWindow, proposed, filters);
        if (choice.file.isEmpty())
            return std::nullopt;
        QString file = choice.file;
        if (QFileInfo(file).suffix().isEmpty()) {
            if (choice.filter == 0)
                file += QLatin1String(".exe");
            else if (choice.filter == 1)
                file += QLatin1String(".zip");
        }
        if (!SaveDialog::mayReplace(FWindow, choice.file, file))
            return std::nullopt;
        return TtavWebFileInfo::SaveAs{file, true}; // the user was asked
    }

    bool confirmInstall(const QString &text) override { return MessageBox::ask(FWindow, text); }

    bool open(const QString &file, const QString &) override
    {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
    }

    void quit() override
    {
        // Ends as any close of the window does: settings saved, the send thread ended.
        QMetaObject::invokeMethod(FWindow, &QWidget::close, Qt::QueuedConnection);
    }

private:
    TFMainForm *FWindow;
};

} // namespace

void TFMainForm::setUpWebFileInfo()
{
    tavWebFileInfo1 = new TtavWebFileInfo(this);
    // The page is read once per run: later checks compare against it.
    const GlobalSettings settings = GlobalSettings::read(FIni);
    ProgramPage::configure(*tavWebFileInfo1, settings.webServer);
    tavWebFileInfo1->setTimeOuts(settings.pageTimeOutSeconds, settings.downloadStallTimeOutSeconds);
    tavWebFileInfo1->setOptions(TtavWebFileInfo::wfioRunUpdate |
                                TtavWebFileInfo::wfioExitDuringUpdate);
    WebWindows::attach(*tavWebFileInfo1, this);
}

void TFMainForm::Lastavailablefirmware1Click()
{
    TFFirmwareVersionDlg::ShowFirmwareVersionDlg(this, GlobalSettings::read(FIni), FDebugMode);
}

void TFMainForm::CheckForUpdate1Click()
{
    tavWebFileInfo1->WaitString = ProgramPage::waitText(); // in the language now in use
    if (!tavWebFileInfo1->GetFileInfo()) {
        BusyCursor::restore();
        MessageBox::error(this, tavWebFileInfo1->WaitString + QLatin1Char(' ') +
                                    Texts::tr("failed") + QLatin1String("\r\n") +
                                    tavWebFileInfo1->LastError());
        return;
    }
    WindowQuestions questions(this);
    tavWebFileInfo1->CheckForUpdate(questions);
}
