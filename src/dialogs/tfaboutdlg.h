#pragma once

// The About window: the maker's logo, the product name, who designed the program, its version
// and the date of its executable, and a link to the maker's site in the user's language. One
// window per run, made at the first opening and kept.

#include "settings/globalsettings.h"
#include "widgets/tfmaindlg.h"

#include <QPointer>
#include <QUrl>

class QLabel;
class QPushButton;
class QTextEdit;

class TFAboutDlg : public TFMainDlg
{
    Q_OBJECT

public:
    // Makes the window if needed, rebuilds its text lines and shows it modally unless it is
    // already visible; returns when it closes. The settings give the maker's sites.
    static void ShowAboutDlg(QWidget *parent, const GlobalSettings &settings = {});
    // Rebuilds the text lines of the existing window in the current language.
    static void RetranslateMemo();
    static TFAboutDlg *instance() { return FAboutDlg; }

    // The page the copyright link opens for the language in use.
    QUrl sitePage() const;

    ~TFAboutDlg() override;

protected:
    void retranslateUi() override;

private:
    explicit TFAboutDlg(QWidget *parent);
    void openSite();

    static QPointer<TFAboutDlg> FAboutDlg;
    GlobalSettings FSettings;
    QLabel *FProductName = nullptr;
    QTextEdit *FMemo = nullptr;
    QLabel *FCopyright = nullptr;
    QPushButton *FClose = nullptr;
};
