#include "tfaboutdlg.h"

#include "translation/language.h"
#include "version.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSvgWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

QPointer<TFAboutDlg> TFAboutDlg::FAboutDlg;

void TFAboutDlg::ShowAboutDlg(QWidget *parent, const GlobalSettings &settings)
{
    if (!FAboutDlg)
        FAboutDlg = new TFAboutDlg(parent);
    // The settings are copied at every call, so the link follows the latest ones even when the
    // window already exists.
    FAboutDlg->FSettings = settings;
    RetranslateMemo();
    // A call while the window is already open only refreshes its text and settings, then returns
    // at once.
    if (!FAboutDlg->isVisible())
        FAboutDlg->exec();
}

void TFAboutDlg::RetranslateMemo()
{
    if (!FAboutDlg)
        return;
    const QFileInfo executable(QCoreApplication::applicationFilePath());
    // The date shown is the executable's last modification, in the system locale's short format.
    const QString date =
        QLocale::system().toString(executable.lastModified().date(), QLocale::ShortFormat);
    // The translated texts use a literal %s placeholder that is replaced by text, not QString's %1
    // with arg.
    const QStringList lines{
        tr("Designed by %s").replace(QLatin1String("%s"), QLatin1String("tav technologies")),
        QString(),
        tr("Version %s").replace(QLatin1String("%s"), QLatin1String(QUORVANE_VERSION)),
        date,
    };
    FAboutDlg->FMemo->setPlainText(lines.join(u'\n'));
}

QUrl TFAboutDlg::sitePage() const
{
    return FSettings.sitePage(Language::currentLanguage());
}

TFAboutDlg::TFAboutDlg(QWidget *parent)
    : TFMainDlg(parent)
{
    setObjectName(QStringLiteral("FAboutDlg"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *logo = new QSvgWidget(QStringLiteral(":/pictures/logo.svg"), this);
    logo->setObjectName(QStringLiteral("ImageLogo"));
    logo->setFixedSize(210, 60);

    FProductName = new QLabel(QStringLiteral(QUORVANE_PRODUCT_NAME), this);
    FProductName->setObjectName(QStringLiteral("LabelProductName"));
    QFont big = FProductName->font();
    big.setPointSizeF(big.pointSizeF() * 2.4);
    big.setBold(true);
    FProductName->setFont(big);
    FProductName->setAlignment(Qt::AlignCenter);
    // raised: a light edge above and left of the letters, a shadow below and right
    auto *raised = new QGraphicsDropShadowEffect(FProductName);
    raised->setOffset(2, 2);
    raised->setBlurRadius(1);
    raised->setColor(palette().color(QPalette::Dark));
    FProductName->setGraphicsEffect(raised);

    FMemo = new QTextEdit(this);
    FMemo->setObjectName(QStringLiteral("MemoAbout"));
    FMemo->setReadOnly(true);
    FMemo->setFrameShape(QFrame::NoFrame);
    FMemo->viewport()->setAutoFillBackground(false);
    FMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Fixed at five line heights with no scroll bars, which leaves room for the four lines (one of
    // them empty) that RetranslateMemo writes.
    FMemo->setFixedHeight(FMemo->fontMetrics().lineSpacing() * 5);
    FMemo->setFocusPolicy(Qt::NoFocus);
    QTextOption centred(Qt::AlignHCenter);
    centred.setWrapMode(QTextOption::WordWrap);
    FMemo->document()->setDefaultTextOption(centred);

    FCopyright = new QLabel(this);
    FCopyright->setObjectName(QStringLiteral("LabelCopyright"));
    FCopyright->setAlignment(Qt::AlignCenter);
    FCopyright->setTextFormat(Qt::RichText);
    FCopyright->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    FCopyright->setText(QStringLiteral("<a href=\"site\">%1</a>")
                            .arg(QStringLiteral(QUORVANE_COPYRIGHT).toHtmlEscaped()));
    connect(FCopyright, &QLabel::linkActivated, this, &TFAboutDlg::openSite);

    FClose = new QPushButton(this);
    FClose->setObjectName(QStringLiteral("ButtonClose"));
    FClose->setDefault(true);
    connect(FClose, &QPushButton::clicked, this, &QDialog::accept);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(FClose);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(logo, 0, Qt::AlignHCenter);
    layout->addWidget(FProductName);
    layout->addWidget(FMemo);
    layout->addWidget(FCopyright);
    layout->addLayout(buttons);
    setMinimumWidth(340);
    // SetFixedSize gives the window its layout's size hint, so the user cannot resize it; the
    // minimum width keeps it at least 340 pixels wide.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    retranslateUi();
}

TFAboutDlg::~TFAboutDlg() = default;

void TFAboutDlg::retranslateUi()
{
    setWindowTitle(tr("About"));
    FClose->setText(tr("&Close"));
    // During construction FAboutDlg does not yet point at the new window, so ShowAboutDlg fills
    // the memo then; later language changes refresh it here.
    if (FMemo && FAboutDlg == this)
        RetranslateMemo();
}

void TFAboutDlg::openSite()
{
    // The browser's own result is not ours to report: it shows its own errors.
    QDesktopServices::openUrl(sitePage());
}
