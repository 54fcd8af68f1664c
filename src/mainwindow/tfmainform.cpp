/*
 * Builds and runs the main window. The constructor loads the settings file into FIni, applies the
 * stored look and the language, then builds the widgets, menus and dialogs and starts the send
 * thread. At the first show, restoreSettings() places the window and fills the fields from FIni,
 * then a model rebuild picks the stored update kind. On close, saveSettings() writes the fields
 * back into FIni against the values read at start, and saveSettingsFile() writes the file.
 * FSettingsProblemShown is shared by the loading, folder and saving paths, so that only one
 * settings error is reported per run.
 */
#include "tfmainform.h"

#include "appstyle.h"
#include "dialogs/tfaboutdlg.h"
#include "dialogs/tfcomportdlg.h"
#include "dialogs/tfparallelportdlg.h"
#include "dialogs/tfprogressdlg.h"
#include "filenameedit.h"
#include "settings/mainformsettings.h"
#include "settings/settingspath.h"
#include "transfer/sendthread.h"
#include "translation/language.h"
#include "translation/translation.h"
#include "version.h"
#include "widgets/messagebox.h"
#include "widgets/plaintext.h"
#include "workflow/ipv4address.h"
#include "workflow/updatesession.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdio>
#include <optional>

namespace {

// Widths of the page's two columns and the height of a port row, in pixels: the arrangement the
// window has always had, which the layouts keep and widen where a text needs more room.
constexpr int LeftColumnWidth = 310;
constexpr int RightColumnWidth = 245;
constexpr int PictureHeight = 176;
constexpr int PortRowHeight = 24;
// The IP fields sit in the last port row (PortRows - 1), and the empty row PortRows takes the
// grid's stretch.
constexpr int PortRows = 4;

// The IP port: the numbers 0 to 65535 with at most five digits, leading zeros allowed.
const char *const IpPortPattern =
    "([0-5]?\\d?\\d?\\d?\\d|6[0-4]\\d\\d\\d|65[0-4]\\d\\d|655[0-2]\\d|6553[0-5])";

// A stored text that the field would not take as typed input: the default instead.
QString validOr(const QLineEdit *field, QString text, const QString &fallback)
{
    // validate() needs a modifiable text and cursor position, hence the copy and the local.
    // Anything short of Acceptable gives the fallback: "70000" fails the port pattern, because a
    // five-digit value must start with 0-5 or be 6 followed by the limits shown.
    int position = 0;
    return field->validator()->validate(text, position) == QValidator::Acceptable ? text : fallback;
}

// The look whose Style entry restoreSettings() leaves checked: the entries are set in this order
// and only one of them can be checked, so the last one stored as checked; none when none is.
std::optional<AppStyle::Look> storedLook(const MainFormSettings &stored)
{
    // The order must match the setChecked order in restoreSettings(), with Native before Office11.
    // If Flat and Office11 are both stored as checked, Office11 wins here, just as it does in the
    // exclusive menu group.
    const std::pair<bool, AppStyle::Look> entries[] = {
        {stored.Flat1_Checked, AppStyle::Flat},
        {stored.Standard1_Checked, AppStyle::Standard},
        {stored.Ultraflat1_Checked, AppStyle::UltraFlat},
        {stored.Native1_Checked, AppStyle::Native},
        {stored.Office111_Checked, AppStyle::Office11}};
    std::optional<AppStyle::Look> checked;
    for (const auto &[isChecked, look] : entries) {
        if (isChecked)
            checked = look;
    }
    return checked;
}

} // namespace

TFMainForm::TFMainForm(const QStringList &arguments, QWidget *parent)
    : TFMainDlg(parent)
{
    Q_INIT_RESOURCE(resources);
    Q_INIT_RESOURCE(flags);
    setObjectName(QStringLiteral("FMainForm"));
    setWindowFlags(Qt::Window | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    FIniFileName = JvAppIniFileStorage1GetFileName();
    FIni.setFileName(FIniFileName);
    // A failed load does not stop the constructor; the window is still built, and the failure is
    // only reported at its end.
    const bool settingsRead = FIni.load();
    // The stored look before any widget exists: a change of look re-polishes every widget.
    MainFormSettings stored;
    // Only the look is taken from this early read; the other fields are read again at the first
    // show.
    stored.read(FIni);
    if (const std::optional<AppStyle::Look> look = storedLook(stored))
        AppStyle::apply(*look);
    else
        AppStyle::useListPopups();
    // The program entry chooses the language before any window exists; a window made without
    // it (embedded, or in a test) makes the same choice here.
    if (Language::currentLanguage().isEmpty())
        Language::setCurrentLanguage(
            Language::startupLanguage(GlobalSettings::readLanguageFrom(FIniFileName)));
    // The translator is installed before any widget exists, so the first retranslateUi() already
    // gets translated texts.
    Translation::installTranslator(*QCoreApplication::instance());
    const Translation::Selection language = Translation::select(Language::currentLanguage());

    // The order matters: createMenus() needs MainMenu from createControls(), setTabOrders() needs
    // every widget, and retranslateUi() needs every menu entry.
    createControls();
    createMenus();
    setTabOrders();
    retranslateUi();

    // "/debug" exactly, letter case counting; "--debug" is accepted as well.
    FDebugMode = arguments.contains(QStringLiteral("/debug")) ||
                 arguments.contains(QStringLiteral("--debug"));
    // retranslateUi() already set the caption before FDebugMode was known, so the caption is set
    // again now that debug mode may add its marker.
    updateCaption();
    if (FDebugMode) {
        // Which catalogue the texts come from, with one text as a sample.
        std::fprintf(stderr, "quorvane: language %s, texts from %s (\"&File\" is \"%s\")\n",
                     qUtf8Printable(Language::currentLanguage()),
                     language.translated ? qUtf8Printable(QDir::toNativeSeparators(language.file))
                                         : "the program (English)",
                     qUtf8Printable(tr("&File")));
    }

    FComPortDlg = TFComPortDlg::CreateSerialPortDlg(this);
    FParallelPortDlg = TFParallelPortDlg::CreateParallelPortDlg(this);
    FProgressDlg = TFProgressDlg::CreateProgressDlg(this);

    // addItems ran before the currentIndexChanged connection, and setting index 0 again emits
    // nothing, so the model handler is called directly to build the ports and update kinds.
    cxComboBoxPrinterModel->setCurrentIndex(0);
    cxComboBoxPrinterModelPropertiesCloseUp();

    BuildLanguageMenu();
    setUpWebFileInfo();

    ProgVersion = QStringLiteral(QUORVANE_VERSION);
    FStatusCopyright->setText(QStringLiteral(QUORVANE_COPYRIGHT));
    FStatusVersion->setText(QStringLiteral("V") + ProgVersion);

    // Its properties, ESCtTimeOut among them, come with each update's plan.
    FSendThread = new TSendThread;
    // The progress dialog's cancel reaches the running update session; with no session, cancel
    // does nothing.
    FProgressDlg->setCancelHandler([this] {
        if (FSession)
            FSession->cancel();
    });
    FSendThread->start();

    if (!language.problem.isEmpty())
        MessageBox::error(this, language.problem);
    // The flag is set first so that saveSettingsFile() at close reports no second error about the
    // same file.
    if (!settingsRead) {
        // The user's file stays as it is: this run neither uses nor replaces it.
        FSettingsProblemShown = true;
        MessageBox::error(this,
                          tr("The settings file %1 cannot be read (%2).\r\nIt is left as "
                             "it is; the settings of this run will not be kept.")
                              .arg(QDir::toNativeSeparators(FIniFileName), FIni.errorString()));
    }
}

TFMainForm::~TFMainForm()
{
    // The session is deleted before the thread is released.
    delete FSession;
    // The thread is told to end; a thread that does not end in time frees itself later.
    TSendThread::release(FSendThread, 3000);
}

void TFMainForm::createControls()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("Page"));

    lPrinterModel = PlainText::label(page);
    lPrinterModel->setObjectName(QStringLiteral("lPrinterModel"));
    cxComboBoxPrinterModel = new QComboBox(page);
    cxComboBoxPrinterModel->setObjectName(QStringLiteral("cxComboBoxPrinterModel"));
    cxComboBoxPrinterModel->addItems(Catalogue::displayNames());
    // The model list drops down ten rows at a time.
    cxComboBoxPrinterModel->setMaxVisibleItems(10);
    lPrinterModel->setBuddy(cxComboBoxPrinterModel);

    // The port group: one row per entry; Configure and the IP fields sit in the row of the
    // entry they belong to.
    cxRadioGroupPort = new QGroupBox(page);
    cxRadioGroupPort->setObjectName(QStringLiteral("cxRadioGroupPort"));
    FPortGrid = new QGridLayout(cxRadioGroupPort);
    FPortGrid->setContentsMargins(10, 4, 6, 6);
    FPortGrid->setHorizontalSpacing(4);
    FPortGrid->setVerticalSpacing(0);
    // Each of the four port rows is at least 24 px high, which makes 96 px before margins.
    for (int row = 0; row < PortRows; ++row)
        FPortGrid->setRowMinimumHeight(row, PortRowHeight);
    // Column 4 takes all spare width, which keeps columns 0 to 3 at their natural sizes on the
    // left.
    FPortGrid->setColumnStretch(4, 1);
    FPortGrid->setColumnMinimumWidth(0, 88);
    FPortGrid->setRowStretch(PortRows, 1);
    FPortButtons = new QButtonGroup(this);
    cxButtonPort = new QPushButton(cxRadioGroupPort);
    cxButtonPort->setObjectName(QStringLiteral("cxButtonPort"));
    JvIPAddress = new QLineEdit(cxRadioGroupPort);
    JvIPAddress->setObjectName(QStringLiteral("JvIPAddress"));
    // Partial addresses such as "192.168." or an empty text also match in full, so the field
    // accepts them while typing. Only a text that ipv4Number() can parse is stored at close.
    JvIPAddress->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral(
            "((25[0-5]|2[0-4]\\d|1\\d\\d|\\d?\\d)\\.){0,3}(25[0-5]|2[0-4]\\d|1\\d\\d|\\d?\\d)?")),
        JvIPAddress));
    // The field starts with the default address from MainFormSettings, and the stored one replaces
    // it at the first show.
    JvIPAddress->setText(ipv4Text(MainFormSettings().JvIPAddress_Address));
    JvIPAddress->setEnabled(false);
    cxLabelIPPort = PlainText::label(cxRadioGroupPort);
    cxLabelIPPort->setObjectName(QStringLiteral("cxLabelIPPort"));
    cxMaskEditIPPort = new QLineEdit(cxRadioGroupPort);
    cxMaskEditIPPort->setObjectName(QStringLiteral("cxMaskEditIPPort"));
    cxMaskEditIPPort->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QString::fromLatin1(IpPortPattern)), cxMaskEditIPPort));
    // Port 9100 is the start value; restoreSettings() replaces it with the stored text, or with
    // the default if that text fails the pattern.
    cxMaskEditIPPort->setText(QStringLiteral("9100"));
    cxMaskEditIPPort->setEnabled(false);
    cxLabelIPPort->setEnabled(false);
    cxLabelIPPort->setBuddy(cxMaskEditIPPort);
    // The IP fields as wide as their longest content, and their room kept while they are hidden,
    // so that the window keeps its size from one model to the next.
    const auto fitTo = [](QLineEdit *field, const QString &longest) {
        // The fixed width is the pixel width of the longest possible text plus 12 px for the
        // frame.
        field->setFixedWidth(field->fontMetrics().horizontalAdvance(longest) + 12);
    };
    fitTo(JvIPAddress, QStringLiteral("000.000.000.000"));
    fitTo(cxMaskEditIPPort, QStringLiteral("00000"));
    // The three IP widgets take columns 1, 2 and 3 of the last port row, beside the entry in
    // column 0.
    int column = 1;
    for (QWidget *field :
         {static_cast<QWidget *>(JvIPAddress), static_cast<QWidget *>(cxLabelIPPort),
          static_cast<QWidget *>(cxMaskEditIPPort)}) {
        QSizePolicy policy = field->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        field->setSizePolicy(policy);
        FPortGrid->addWidget(field, PortRows - 1, column++, Qt::AlignVCenter);
    }

    cxRadioGroupUpdateKind = new QGroupBox(page);
    cxRadioGroupUpdateKind->setObjectName(QStringLiteral("cxRadioGroupUpdateKind"));
    FKindRow = new QHBoxLayout(cxRadioGroupUpdateKind);
    FKindRow->setContentsMargins(10, 2, 6, 4);
    FKindRow->setSpacing(6);
    FKindButtons = new QButtonGroup(this);

    cxCheckBoxDefaultPassword = new QCheckBox(page);
    cxCheckBoxDefaultPassword->setObjectName(QStringLiteral("cxCheckBoxDefaultPassword"));
    // The box starts checked and hidden; restoreSettings() sets its stored state.
    cxCheckBoxDefaultPassword->setChecked(true);
    cxCheckBoxDefaultPassword->setVisible(false);

    lBrowseNewFile = PlainText::label(page);
    lBrowseNewFile->setObjectName(QStringLiteral("lBrowseNewFile"));
    JvFilenameEdit = new FileNameEdit(page);
    JvFilenameEdit->setObjectName(QStringLiteral("JvFilenameEdit"));
    lBrowseNewFile->setBuddy(JvFilenameEdit);

    // The model's picture at the right: made when a model first shows it (ShowModelPicture).
    FPictureArea = new QWidget(page);
    FPictureArea->setObjectName(QStringLiteral("PictureArea"));
    // The picture area has a fixed 245 by 176 px, whether or not a picture is shown.
    FPictureArea->setFixedSize(RightColumnWidth, PictureHeight);
    auto *pictureGrid = new QGridLayout(FPictureArea);
    pictureGrid->setContentsMargins(0, 0, 0, 0);

    cxButtonUpdate = new QPushButton(page);
    cxButtonUpdate->setObjectName(QStringLiteral("cxButtonUpdate"));
    cxButtonUpdate->setDefault(true);
    cxButtonClose = new QPushButton(page);
    cxButtonClose->setObjectName(QStringLiteral("cxButtonClose"));
    for (QPushButton *button : {cxButtonUpdate, cxButtonClose})
        button->setMinimumSize(84, 28);

    auto *left = new QVBoxLayout;
    left->setSpacing(2);
    left->addWidget(lPrinterModel);
    left->addWidget(cxComboBoxPrinterModel);
    left->addSpacing(6);
    left->addWidget(cxRadioGroupPort);
    left->addSpacing(4);
    left->addWidget(cxRadioGroupUpdateKind);
    auto *leftColumn = new QWidget(page);
    leftColumn->setLayout(left);
    // The left column is never narrower than 310 px, but it grows when a translated text needs
    // more room.
    leftColumn->setMinimumWidth(LeftColumnWidth);
    left->setContentsMargins(0, 0, 0, 0);

    auto *right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(6);
    right->addWidget(FPictureArea);
    right->addWidget(cxCheckBoxDefaultPassword);
    right->addStretch(1);

    auto *columns = new QHBoxLayout;
    columns->setSpacing(14);
    columns->addWidget(leftColumn);
    columns->addLayout(right);

    auto *fileRow = new QHBoxLayout;
    fileRow->setSpacing(6);
    fileRow->addWidget(JvFilenameEdit, 1);
    fileRow->addSpacing(2);
    fileRow->addWidget(cxButtonUpdate);
    fileRow->addWidget(cxButtonClose);

    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(10, 8, 10, 8);
    pageLayout->setSpacing(2);
    pageLayout->addLayout(columns);
    pageLayout->addSpacing(4);
    pageLayout->addWidget(lBrowseNewFile);
    pageLayout->addLayout(fileRow);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    // The grip is off because SetFixedSize below does not let the window be resized.
    StatusBar->setSizeGripEnabled(false);
    FStatusCopyright = PlainText::label(StatusBar);
    FStatusMiddle = PlainText::label(StatusBar);
    FStatusVersion = PlainText::label(StatusBar);
    FStatusCopyright->setMinimumWidth(245);
    FStatusMiddle->setMinimumWidth(200);
    FStatusVersion->setMinimumWidth(30);
    StatusBar->addWidget(FStatusCopyright);
    // The middle label takes the spare width; the version is added as permanent so it stays at the
    // right end.
    StatusBar->addWidget(FStatusMiddle, 1);
    StatusBar->addPermanentWidget(FStatusVersion);

    MainMenu = new QMenuBar(this);
    MainMenu->setObjectName(QStringLiteral("MainMenu"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // setMenuBar puts the menu bar above the page, outside the layout's items.
    layout->setMenuBar(MainMenu);
    layout->addWidget(page);
    layout->addWidget(StatusBar);
    // The window takes the layout's size hint and cannot be resized by the user; it still follows
    // the hint when the contents change.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cxComboBoxPrinterModel, &QComboBox::currentIndexChanged, this,
            &TFMainForm::cxComboBoxPrinterModelPropertiesCloseUp);
    // idClicked fires only on a user click, not on setChecked from code, so code that selects a
    // port must do its own follow-up.
    connect(FPortButtons, &QButtonGroup::idClicked, this, [this] { cxRadioGroupPortClick(); });
    connect(FKindButtons, &QButtonGroup::idClicked, this,
            [this] { cxRadioGroupUpdateKindClick(); });
    connect(cxButtonPort, &QPushButton::clicked, this, &TFMainForm::cxButtonPortClick);
    connect(JvFilenameEdit, &FileNameEdit::beforeDialog, this, &TFMainForm::ApplyFileFilter);
    connect(JvFilenameEdit, &FileNameEdit::fileAccepted, this,
            &TFMainForm::JvFilenameEditAfterDialog);
    // Update is enabled only while the file name has non-blank text. It starts disabled because
    // the field is empty, and setFileName() during the restore fires textChanged to enable it.
    connect(JvFilenameEdit, &FileNameEdit::textChanged, this,
            [this](const QString &text) { cxButtonUpdate->setEnabled(!text.trimmed().isEmpty()); });
    cxButtonUpdate->setEnabled(false);
    connect(cxButtonUpdate, &QPushButton::clicked, this, &TFMainForm::cxButtonUpdateClick);
    // Close goes through closeEvent(), which may refuse to close while a transfer runs.
    connect(cxButtonClose, &QPushButton::clicked, this, &QWidget::close);
}

void TFMainForm::createMenus()
{
    // An entry's image is looked up in the desktop's theme when its menu first opens.
    const auto icon = [this](QMenu *menu, QAction *entry, const char *theme, const char *fallback) {
        connect(menu, &QMenu::aboutToShow, entry, [entry, theme, fallback] {
            if (entry->icon().isNull())
                entry->setIcon(QIcon::fromTheme(
                    QString::fromLatin1(theme),
                    QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(fallback)))));
        });
    };
    File1 = MainMenu->addMenu(QString());
    File1->setObjectName(QStringLiteral("File1"));
    Exit1 = File1->addAction(QString());
    icon(File1, Exit1, "application-exit", "exit");
    Exit1->setObjectName(QStringLiteral("Exit1"));
    // The Alt+F4 shortcut is set on the action, so it works wherever the window has focus.
    Exit1->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    connect(Exit1, &QAction::triggered, this, &QWidget::close);

    Tools1 = MainMenu->addMenu(QString());
    Tools1->setObjectName(QStringLiteral("Tools1"));
    Language1 = Tools1->addMenu(QString());
    Language1->setObjectName(QStringLiteral("Language1"));
    connect(Language1, &QMenu::aboutToShow, this, &TFMainForm::ShowLanguageFlags);
    Style1 = Tools1->addMenu(QString());
    Style1->setObjectName(QStringLiteral("Style1"));
    StyleMenuAction = Style1->menuAction();
    // The Style submenu's own action is checkable; its state is saved and restored as
    // Style1_Checked.
    StyleMenuAction->setCheckable(true);
    StyleMenuAction->setChecked(true);
    FStyleGroup = new QActionGroup(this);
    // The exclusive group keeps at most one look checked.
    FStyleGroup->setExclusive(true);
    const auto styleEntry = [this](const char *name, int tag) {
        QAction *entry = Style1->addAction(QString());
        entry->setObjectName(QString::fromLatin1(name));
        entry->setCheckable(true);
        // The entry's data holds the Look number, which applyStyle() later casts back.
        entry->setData(tag);
        FStyleGroup->addAction(entry);
        return entry;
    };
    Flat1 = styleEntry("Flat1", AppStyle::Flat);
    Standard1 = styleEntry("Standard1", AppStyle::Standard);
    Ultraflat1 = styleEntry("Ultraflat1", AppStyle::UltraFlat);
    Office111 = styleEntry("Office111", AppStyle::Office11);
    Native1 = styleEntry("Native1", AppStyle::Native);
    // Office11 is checked by default, and restoreSettings() replaces this with the stored choice.
    Office111->setChecked(true);
    // A trigger of any entry in the group reaches Office111Click with that entry.
    connect(FStyleGroup, &QActionGroup::triggered, this, &TFMainForm::Office111Click);
    Lastavailablefirmware1 = Tools1->addAction(QString());
    icon(Tools1, Lastavailablefirmware1, "folder-download", "firmware");
    Lastavailablefirmware1->setObjectName(QStringLiteral("Lastavailablefirmware1"));
    connect(Lastavailablefirmware1, &QAction::triggered, this,
            &TFMainForm::Lastavailablefirmware1Click);

    Help1 = MainMenu->addMenu(QString());
    Help1->setObjectName(QStringLiteral("Help1"));
    CheckForUpdate1 = Help1->addAction(QString());
    icon(Help1, CheckForUpdate1, "system-software-update", "update");
    CheckForUpdate1->setObjectName(QStringLiteral("CheckForUpdate1"));
    connect(CheckForUpdate1, &QAction::triggered, this, &TFMainForm::CheckForUpdate1Click);
    About1 = Help1->addAction(QString());
    icon(Help1, About1, "help-about", "about");
    About1->setObjectName(QStringLiteral("About1"));
    connect(About1, &QAction::triggered, this, &TFMainForm::showAbout);
}

void TFMainForm::setTabOrders()
{
    // The tab order runs from the model list to Configure, the IP fields, the password box, then
    // the file field's own line edit and browse button, and last Update and Close.
    setTabOrder(cxComboBoxPrinterModel, cxButtonPort);
    setTabOrder(cxButtonPort, JvIPAddress);
    setTabOrder(JvIPAddress, cxMaskEditIPPort);
    setTabOrder(cxMaskEditIPPort, cxCheckBoxDefaultPassword);
    setTabOrder(cxCheckBoxDefaultPassword, JvFilenameEdit->lineEdit());
    setTabOrder(JvFilenameEdit->lineEdit(), JvFilenameEdit->browseButton());
    setTabOrder(JvFilenameEdit->browseButton(), cxButtonUpdate);
    setTabOrder(cxButtonUpdate, cxButtonClose);
}

void TFMainForm::setPortRow(QWidget *widget, int row, int column)
{
    // Removing and re-adding the widget moves it to the new cell.
    FPortGrid->removeWidget(widget);
    FPortGrid->addWidget(widget, row, column, Qt::AlignVCenter);
    FPortGrid->activate(); // the new place at once, not only at the next event loop turn
}

void TFMainForm::retranslateUi()
{
    updateCaption();
    File1->setTitle(tr("&File"));
    Exit1->setText(tr("E&xit"));
    Tools1->setTitle(tr("&Tools"));
    Language1->setTitle(tr("&Language"));
    Style1->setTitle(tr("Style"));
    Flat1->setText(tr("Flat"));
    Standard1->setText(tr("Standard"));
    Ultraflat1->setText(tr("Ultra flat"));
    Office111->setText(tr("Office11"));
    Native1->setText(tr("Native"));
    Lastavailablefirmware1->setText(tr("Last &available firmware"));
    Help1->setTitle(tr("&Help"));
    CheckForUpdate1->setText(tr("Check for &update"));
    About1->setText(tr("About..."));

    lPrinterModel->setText(tr("Printer model:"));
    cxLabelIPPort->setText(tr("IP Port"));
    cxButtonPort->setText(tr("Configure"));
    cxMaskEditIPPort->setToolTip(tr("1 to 65535"));
    cxCheckBoxDefaultPassword->setText(tr("Use default passwords"));
    cxButtonUpdate->setText(tr("&Update"));
    cxButtonClose->setText(tr("&Close"));
    JvFilenameEdit->setDialogTitle(tr("Browse"));
    // The update kind label is rebuilt in the new language by ApplyUpdateKind().
    if (!FKindRadios.isEmpty())
        ApplyUpdateKind(); // the label above the file field is built by code
}

void TFMainForm::updateCaption()
{
    // The caption is translated, so it changes with the language.
    QString caption = tr("Quorvane");
    if (FDebugMode)
        caption += QStringLiteral("  ***** DEBUG MODE *****");
    setWindowTitle(caption);
}

QString TFMainForm::JvAppIniFileStorage1GetFileName()
{
    // If the folder cannot be made, the error is shown but the file name is still returned; the
    // later load or save then fails without a second message because of the flag.
    if (!SettingsPath::ensureFolder()) {
        FSettingsProblemShown = true;
        MessageBox::error(this, tr("Unable to create the path:\r\n%s\r\nto store the ini file.")
                                    .replace(QLatin1String("%s"),
                                             QDir::toNativeSeparators(SettingsPath::folder())));
    }
    return SettingsPath::fileName();
}

void TFMainForm::showEvent(QShowEvent *event)
{
    TFMainDlg::showEvent(event);
    // The restore runs only at the first show; later shows, such as after a minimize, keep the
    // current state.
    if (FRestored)
        return;
    // Placement and fields come first, then the model rebuild that picks the stored update kind,
    // then the look.
    restoreSettings();
    JvFormStorage1AfterRestorePlacement();
    FRestored = true;
    // FormShow: the look of the checked Style entry; set since the window was made, so this costs
    // nothing unless the menu came out otherwise.
    for (QAction *entry : {Flat1, Standard1, Ultraflat1, Native1, Office111}) {
        if (entry->isChecked()) {
            applyStyle(entry->data().toInt());
            break;
        }
    }
}

void TFMainForm::restoreSettings()
{
    MainFormSettings stored;
    stored.read(FIni);
    // FStoredAtStart is the baseline that saveSettings() compares against, and FLanguageAtStart
    // decides whether closeEvent() writes the language.
    FStoredAtStart = stored;
    FLanguageAtStart = GlobalSettings::readLanguage(FIni);
    // The stored place, where enough of the window shows on a screen of this computer to take
    // hold of it; else the middle of the screen.
    bool placed = false;
    if (stored.position) {
        const QRect frame(*stored.position, size());
        // "Enough" means 100 by 40 px, or the whole window if it is smaller. A stored place that
        // leaves only 30 px of width on every screen is ignored, and the window is centred
        // instead.
        const QSize enough(qMin(100, width()), qMin(40, height()));
        for (const QScreen *screen : QGuiApplication::screens()) {
            const QRect visible = screen->availableGeometry().intersected(frame);
            if (visible.width() >= enough.width() && visible.height() >= enough.height()) {
                move(*stored.position);
                placed = true;
                break;
            }
        }
    }
    if (!placed) {
        // The window moves so that its centre meets the centre of its screen's available area.
        if (const QScreen *screen = this->screen())
            move(screen->availableGeometry().center() - rect().center());
    }
    // An invalid stored model index keeps the current model.
    if (Catalogue::isValidModel(stored.cxComboBoxPrinterModel_ItemIndex))
        cxComboBoxPrinterModel->setCurrentIndex(stored.cxComboBoxPrinterModel_ItemIndex);
    JvFilenameEdit->setTag(stored.JvFilenameEdit_Tag);
    JvFilenameEdit->setFileName(stored.JvFilenameEdit_FileName);
    // The stored port position is what the rebuild after the restore remembers.
    if (stored.cxRadioGroupPort_ItemIndex >= 0 &&
        stored.cxRadioGroupPort_ItemIndex < FPortRadios.size())
        selectPort(stored.cxRadioGroupPort_ItemIndex);
    // Stored texts pass the checks of typed input, as a hand-edited file may hold anything.
    cxMaskEditIPPort->setText(validOr(cxMaskEditIPPort, stored.cxMaskEditIPPort_Text,
                                      MainFormSettings().cxMaskEditIPPort_Text));
    // The address is stored as a number and shown as dotted text.
    JvIPAddress->setText(ipv4Text(stored.JvIPAddress_Address));
    StyleMenuAction->setChecked(stored.Style1_Checked);
    Flat1->setChecked(stored.Flat1_Checked);
    Standard1->setChecked(stored.Standard1_Checked);
    Ultraflat1->setChecked(stored.Ultraflat1_Checked);
    Native1->setChecked(stored.Native1_Checked);
    Office111->setChecked(stored.Office111_Checked);
    cxCheckBoxDefaultPassword->setChecked(stored.cxCheckBoxDefaultPassword_Checked);
    // The minimized state is added on top of the current window state.
    if (stored.minimized)
        setWindowState(windowState() | Qt::WindowMinimized);
}

void TFMainForm::JvFormStorage1AfterRestorePlacement()
{
    // The model change rebuilds the update kinds (first entry selected) and the ports.
    cxComboBoxPrinterModelPropertiesCloseUp();
    // The kind is read from FIni again, after the rebuild has put the first kind back.
    MainFormSettings stored;
    stored.read(FIni);
    // The rebuild above selects the first update kind, so the stored kind is applied afterwards.
    selectUpdateKind(stored.cxRadioGroupUpdateKind_ItemIndex);
}

void TFMainForm::saveSettings()
{
    MainFormSettings stored;
    stored.cxComboBoxPrinterModel_ItemIndex = modelIndex();
    stored.JvFilenameEdit_Tag = JvFilenameEdit->tag();
    stored.JvFilenameEdit_FileName = JvFilenameEdit->fileName();
    stored.cxRadioGroupPort_ItemIndex = portIndex();
    stored.cxMaskEditIPPort_Text = cxMaskEditIPPort->text();
    stored.cxRadioGroupUpdateKind_ItemIndex = updateKindIndex();
    // An address that does not parse, such as the partial "10.0.", is not stored; the default from
    // a fresh MainFormSettings takes its place.
    if (const auto address = ipv4Number(JvIPAddress->text()))
        stored.JvIPAddress_Address = *address;
    stored.Style1_Checked = StyleMenuAction->isChecked();
    stored.Flat1_Checked = Flat1->isChecked();
    stored.Standard1_Checked = Standard1->isChecked();
    stored.Ultraflat1_Checked = Ultraflat1->isChecked();
    stored.Office111_Checked = Office111->isChecked();
    stored.Native1_Checked = Native1->isChecked();
    stored.cxCheckBoxDefaultPassword_Checked = cxCheckBoxDefaultPassword->isChecked();
    stored.position = pos();
    stored.minimized = isMinimized();
    // The write is made against the values from the start, then the saved values become the new
    // baseline for any later save.
    stored.write(FIni, &FStoredAtStart);
    FStoredAtStart = stored;
}

void TFMainForm::closeEvent(QCloseEvent *event)
{
    // FormCloseQuery: never while a transfer runs.
    if (FSendThread->IsSending()) {
        event->ignore();
        return;
    }
    // FormClose.
    FSendThread->CancelAll();
    // The language is written only if it changed during this run.
    if (Language::currentLanguage() != FLanguageAtStart)
        GlobalSettings::writeLanguage(FIni, Language::currentLanguage());
    saveSettings();
    if (FDebugMode) {
        // A value such as a file name with a line break is not stored: the old one stays.
        for (const QString &key : FIni.refusedKeys())
            std::fprintf(stderr,
                         "quorvane: settings: %s not stored: its value has a line break "
                         "or another control character; the stored value stays\n",
                         qUtf8Printable(key));
    }
    // FIni is written to disk only after every value has been put into it.
    saveSettingsFile();
    // The progress dialog may be null, hence the check.
    if (FProgressDlg)
        FProgressDlg->closeProgress();
    event->accept();
}

void TFMainForm::saveSettingsFile()
{
    // A failed save is reported only if no settings problem was told before in this run.
    if (FIni.save() || FSettingsProblemShown)
        return; // a problem with the file is told once
    FSettingsProblemShown = true;
    MessageBox::error(this, tr("The settings could not be saved in %1:\r\n%2")
                                .arg(QDir::toNativeSeparators(FIniFileName), FIni.errorString()));
}

void TFMainForm::Office111Click(QAction *entry)
{
    // Each entry's check is set explicitly, so only the triggered entry remains checked. The Style
    // submenu action is then checked as well.
    for (QAction *other : FStyleGroup->actions())
        other->setChecked(other == entry);
    StyleMenuAction->setChecked(true);
    applyStyle(entry->data().toInt());
}

void TFMainForm::applyStyle(int tag)
{
    // The tag is the data of a Style entry, so it holds one of the five Look values.
    AppStyle::apply(AppStyle::Look(tag));
}

void TFMainForm::showAbout()
{
    // The about dialog gets the global settings read from the same FIni.
    TFAboutDlg::ShowAboutDlg(this, GlobalSettings::read(FIni));
}
