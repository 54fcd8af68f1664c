// The main window's languages: the Language menu and the switch to another language.

#include "tfmainform.h"
#include "translation/language.h"
#include "translation/languagetable.h"
#include "translation/tr.h"
#include "translation/translation.h"
#include "widgets/messagebox.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSvgRenderer>

namespace {

// The flag of a language row, fitted into the menu's 16 × 16 images; none when the flag set
// lacks it.
QIcon flagIcon(const LanguageRow &row)
{
    const QString file = QStringLiteral(":/flags/%1.svg").arg(QLatin1String(row.flag));
    if (!QFile::exists(file))
        return {};
    QSvgRenderer renderer(file);
    if (!renderer.isValid())
        return {};
    QIcon icon;
    for (const int side : {16, 32}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        const QSizeF size = renderer.defaultSize().scaled(side, side, Qt::KeepAspectRatio);
        renderer.render(
            &painter, QRectF(QPointF((side - size.width()) / 2, (side - size.height()) / 2), size));
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

void TFMainForm::selectLanguage(const QString &code)
{
    const Translation::Selection selection = Translation::select(code);
    if (!selection.problem.isEmpty())
        MessageBox::error(this, selection.problem);
}

void TFMainForm::BuildLanguageMenu()
{
    // The entries go once the event loop turns again: the menu is rebuilt while the click on one
    // of them is still being delivered.
    for (QAction *entry : Language1->actions()) {
        Language1->removeAction(entry);
        entry->deleteLater();
    }
    for (int i = 0; i < int(LanguageTable.size()); ++i) {
        const LanguageRow &row = LanguageTable[i];
        if (!Translation::hasCatalogue(QString::fromLatin1(row.code)))
            continue;
        QAction *entry = Language1->addAction(Texts::tr(row.name)); // flags when it opens
        entry->setObjectName(QStringLiteral("Language_%1").arg(QLatin1String(row.code)));
        entry->setData(i);
        connect(entry, &QAction::triggered, this, [this, entry] { LanguageItemClick(entry); });
    }
    // The two groups' captions are set here, not with the window's other texts.
    cxRadioGroupUpdateKind->setTitle(Texts::tr("Update"));
    cxRadioGroupPort->setTitle(Texts::tr("Port"));
}

void TFMainForm::ShowLanguageFlags()
{
    for (QAction *entry : Language1->actions()) {
        const int row = entry->data().toInt();
        if (entry->icon().isNull() && row >= 0 && row < int(LanguageTable.size()))
            entry->setIcon(flagIcon(LanguageTable[row]));
    }
}

void TFMainForm::LanguageItemClick(QAction *entry)
{
    const int row = entry->data().toInt();
    if (row >= 0 && row < int(LanguageTable.size()))
        SwitchLanguage(QString::fromLatin1(LanguageTable[row].code));
}

void TFMainForm::SwitchLanguage(const QString &code)
{
    const int model = cxComboBoxPrinterModel->currentIndex();
    selectLanguage(code);
    Language::setCurrentLanguage(code);
    retranslateUi(); // the caption with the debug mark among the texts
    // Back on the first kind: its label, file filter, remembered file and install time.
    FChoice.setModel(model);
    FillUpdateKinds();
    FillPorts();
    ApplyUpdateKind();
    BuildLanguageMenu();
    // Every other window of the program rebuilds its texts.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window != this) {
            QEvent change(QEvent::LanguageChange);
            QCoreApplication::sendEvent(window, &change);
        }
    }
    FStatusVersion->setText(QStringLiteral("V") + ProgVersion);
    cxComboBoxPrinterModel->setCurrentIndex(model);
}
