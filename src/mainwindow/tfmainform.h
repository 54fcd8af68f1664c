#pragma once

// The main window: the printer model, the update kind, the port and the file; the Update command;
// the handlers of the send thread's notifications; the settings file.

#include "catalogue/catalogue.h"
#include "dialogs/tfprogressdlg.h"
#include "settings/globalsettings.h"
#include "settings/inifile.h"
#include "settings/mainformsettings.h"
#include "widgets/tfmaindlg.h"
#include "workflow/choicemodel.h"
#include "workflow/ticker.h"
#include "workflow/updatesession.h"
#include "workflow/updateworkflow.h"

#include <QList>
#include <QPointer>
#include <QStringList>

#include <vector>

class FileNameEdit;
class QAction;
class QGridLayout;
class QHBoxLayout;
class QActionGroup;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QSvgWidget;
class TFComPortDlg;
class TFParallelPortDlg;
class TSendThread;
class TtavWebFileInfo;

class TFMainForm : public TFMainDlg, public Workflow::UpdateQuestions
{
    Q_OBJECT

public:
    // arguments: the program's command-line arguments (without the program name).
    explicit TFMainForm(const QStringList &arguments = {}, QWidget *parent = nullptr);
    ~TFMainForm() override;

    bool DebugMode() const { return FDebugMode; }
    QString iniFileName() const { return FIniFileName; }
    TSendThread *sendThread() const { return FSendThread; }
    TFProgressDlg *progressDlg() const { return FProgressDlg; }
    // The update started last, while it is kept (until the next Update).
    UpdateSession *session() const { return FSession; }
    // The clock that updates count their install time with: the system's, unless a test steps
    // one of its own.
    void setTickerFactory(TickerFactory tickers) { FTickers = std::move(tickers); }

    int modelIndex() const;
    int updateKindIndex() const;
    // The kinds of the port entries as they stand, and the selected one (-1: none).
    const std::vector<Catalogue::PortEntry> &portEntries() const { return FChoice.portEntries(); }
    int portIndex() const;

    // Operations of the selection logic.
    void FillUpdateKinds();
    void FillPorts();
    void ShowModelPicture();
    void ApplyUpdateKind();
    void ApplyFileFilter();
    void WriteLastFileName(const QString &name);
    QString ReadLastFileName() const;
    QString fileFilter() const { return FFileFilter; }
    // The file dialog was accepted with this file.
    void JvFilenameEditAfterDialog(const QString &fileName);
    // Selects a port entry as a click does.
    void selectPort(int index);
    void selectUpdateKind(int index);

    // The Update command, its question, and the handlers of the update's notifications.
    void cxButtonUpdateClick();
    bool confirmPrepare(const Workflow::UpdatePlan &plan) override;
    bool ftpPassword(const QString &userName, QString &password) override;
    int chooseUsbPrinter(const QList<TUSBPrinter> &printers) override;
    void handleProgress(qint64 fileSize, qint64 bytesSent);
    void handleResult(const Workflow::Outcome &outcome);
    // The user's choice as the controls hold it.
    Workflow::UpdateChoice currentChoice() const;

    // The Language menu: an entry per language with a catalogue; a click switches to it.
    void BuildLanguageMenu();
    void ShowLanguageFlags(); // the flags of the Language menu's entries, when it first opens
    void LanguageItemClick(QAction *entry);
    // Makes code the language in use and rebuilds every text of the window and its dialogs.
    void SwitchLanguage(const QString &code);

    // The serial and parallel ports of the port dialogs, shown in the port list.
    QString serialPortName() const;
    QString parallelPortName() const;

protected:
    void retranslateUi() override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // Escape: a main window stays open (closing goes through close() and its checks).
    void reject() override {}

private:
    void createControls();
    void createMenus();
    void setTabOrders();
    void cxComboBoxPrinterModelPropertiesCloseUp();
    void cxRadioGroupPortClick();
    void cxRadioGroupUpdateKindClick();
    void cxButtonPortClick();
    void Office111Click(QAction *entry);
    void applyStyle(int tag);
    void restoreSettings();
    void saveSettings();
    void JvFormStorage1AfterRestorePlacement();
    QString JvAppIniFileStorage1GetFileName();
    void showAbout();
    void Lastavailablefirmware1Click();
    void CheckForUpdate1Click();
    void setUpWebFileInfo();
    // Uses the catalogue of code; a catalogue that cannot be used is said in a message box.
    void selectLanguage(const QString &code);
    void updateCaption();
    void setPortRow(QWidget *widget, int row, int column);
    void showPortFields();
    QString portCaption(Catalogue::PortEntry entry) const;
    void startSession(const Workflow::UpdatePlan &plan);
    void saveSettingsFile();

    // State of the window.
    QString ProgVersion;
    bool FDebugMode = false;
    TSendThread *FSendThread = nullptr;
    QString FIniFileName;
    IniFile FIni;
    // What the file held at the start: at the close only what the user changed since is
    // written, so that what others changed in the file meanwhile stays.
    MainFormSettings FStoredAtStart;
    QString FLanguageAtStart;
    bool FSettingsProblemShown = false;
    bool FRestored = false;
    QPointer<UpdateSession> FSession;
    TickerFactory FTickers = systemTicker;
    QString FFileFilter;
    QPointer<TFComPortDlg> FComPortDlg;
    QPointer<TFParallelPortDlg> FParallelPortDlg;
    Workflow::ChoiceModel FChoice; // what the controls show comes from it
    QPointer<TFProgressDlg> FProgressDlg;
    TtavWebFileInfo *tavWebFileInfo1 = nullptr;

    // Controls, named as the settings file and the tests know them.
    QMenuBar *MainMenu = nullptr;
    QMenu *File1 = nullptr;
    QMenu *Tools1 = nullptr;
    QMenu *Language1 = nullptr;
    QMenu *Style1 = nullptr;
    QMenu *Help1 = nullptr;
    QAction *Exit1 = nullptr;
    QAction *StyleMenuAction = nullptr;
    QAction *Flat1 = nullptr;
    QAction *Standard1 = nullptr;
    QAction *Ultraflat1 = nullptr;
    QAction *Office111 = nullptr;
    QAction *Native1 = nullptr;
    QActionGroup *FStyleGroup = nullptr;
    QAction *Lastavailablefirmware1 = nullptr;
    QAction *CheckForUpdate1 = nullptr;
    QAction *About1 = nullptr;

    QLabel *lPrinterModel = nullptr;
    QComboBox *cxComboBoxPrinterModel = nullptr;
    QGroupBox *cxRadioGroupPort = nullptr;
    QGridLayout *FPortGrid = nullptr;
    QButtonGroup *FPortButtons = nullptr;
    QList<QRadioButton *> FPortRadios;
    QLabel *cxLabelIPPort = nullptr;
    QPushButton *cxButtonPort = nullptr;
    QGroupBox *cxRadioGroupUpdateKind = nullptr;
    QHBoxLayout *FKindRow = nullptr;
    QButtonGroup *FKindButtons = nullptr;
    QList<QRadioButton *> FKindRadios;
    QLineEdit *JvIPAddress = nullptr;
    QLineEdit *cxMaskEditIPPort = nullptr;
    QCheckBox *cxCheckBoxDefaultPassword = nullptr;
    QLabel *lBrowseNewFile = nullptr;
    FileNameEdit *JvFilenameEdit = nullptr;
    QWidget *FPictureArea = nullptr;
    QList<QSvgWidget *> FPictures; // the pictures shown so far, one at a time
    QPushButton *cxButtonUpdate = nullptr;
    QPushButton *cxButtonClose = nullptr;
    QStatusBar *StatusBar = nullptr;
    QLabel *FStatusCopyright = nullptr;
    QLabel *FStatusMiddle = nullptr;
    QLabel *FStatusVersion = nullptr;
};
