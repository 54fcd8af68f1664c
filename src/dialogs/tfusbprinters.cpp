/*
 * Builds and runs the modal chooser among USB printers. One dialog is created on first use and
 * reused; each call points it at the caller's list, refills it and runs it with exec. Each row
 * shows a printer's name and port, and offline printers are skipped while the box is ticked. OK is
 * enabled only while a row is selected. The chosen row is mapped back to the caller's list by its
 * name, not by its position among the shown rows.
 */
#include "tfusbprinters.h"

#include "widgets/plaintext.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

QPointer<TFUSBPrinters> TFUSBPrinters::FUSBPrinters;

int TFUSBPrinters::ShowUSBPrinters(QWidget *AParent, const QList<TUSBPrinter> &APrinterList)
{
    // Created once, with the first caller's parent; later calls reuse it, so the tick box keeps
    // its state from one call to the next.
    if (!FUSBPrinters)
        FUSBPrinters = new TFUSBPrinters(AParent);
    TFUSBPrinters *dlg = FUSBPrinters;
    // Set before fillList, which reads it.
    dlg->PrinterList = &APrinterList;
    dlg->fillList();
    dlg->FList->setFocus();
    // Polishing and adjustSize give the fixed-size layout its size for the new rows before exec
    // shows the dialog.
    dlg->ensurePolished();
    dlg->adjustSize();
    // Any result but Accepted, such as Cancel or the close box, maps to 2.
    return dlg->exec() == QDialog::Accepted ? 1 : 2;
}

TFUSBPrinters::TFUSBPrinters(QWidget *parent)
    : TFMainDlg(parent)
{
    setObjectName(QStringLiteral("FUSBPrinters"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint);

    FLabelSeveral = PlainText::label(this);
    FLabelSelect = PlainText::label(this);
    FList = new QTreeWidget(this);
    FList->setObjectName(QStringLiteral("ListViewPrinters"));
    FList->setColumnCount(2);
    FList->setRootIsDecorated(false);
    FList->setItemsExpandable(false);
    FList->setSelectionMode(QAbstractItemView::SingleSelection);
    FList->setSelectionBehavior(QAbstractItemView::SelectRows);
    FList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FList->setSortingEnabled(false); // the order found
    FList->setMinimumSize(360, 140);
    FLabelSelect->setBuddy(FList);

    FHideOffline = new QCheckBox(this);
    FHideOffline->setObjectName(QStringLiteral("CheckBoxHideOffline"));
    // Ticked at creation, so offline printers start hidden.
    FHideOffline->setChecked(true);

    createOkCancel(FOk, FCancel);
    connect(FList, &QTreeWidget::itemSelectionChanged, this, &TFUSBPrinters::updateOk);
    // A double click chooses the row, as OK would.
    connect(FList, &QTreeWidget::itemActivated, this, [this] {
        // A double click accepts only while OK is enabled, the same rule as the button.
        if (FOk->isEnabled())
            accept();
    });
    // Refilling clears the selection, so after a toggle OK stays disabled until a row is chosen
    // again.
    connect(FHideOffline, &QCheckBox::clicked, this, &TFUSBPrinters::fillList);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(FHideOffline);
    buttons->addStretch();
    buttons->addWidget(FOk);
    buttons->addWidget(FCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(FLabelSeveral);
    layout->addWidget(FLabelSelect);
    layout->addWidget(FList);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    retranslateUi();
}

TFUSBPrinters::~TFUSBPrinters() = default;

void TFUSBPrinters::fillList()
{
    // Repaints are held off while the rows are rebuilt and resumed at the end.
    FList->setUpdatesEnabled(false);
    FList->clear();
    // Until a list has been given, the table stays empty.
    if (PrinterList) {
        for (const TUSBPrinter &printer : *PrinterList) {
            if (FHideOffline->isChecked() && printer.PrinterStatus == tssPrinterOffline)
                continue;
            // A row holds only the name and the port; GetListSelectedIndex finds the printer again
            // by its name.
            FList->addTopLevelItem(
                new QTreeWidgetItem(QStringList{printer.PrinterName, printer.PrinterPort}));
        }
    }
    FList->resizeColumnToContents(0);
    FList->resizeColumnToContents(1);
    FList->setUpdatesEnabled(true);
    updateOk(); // the rows are new: nothing is selected
}

void TFUSBPrinters::updateOk()
{
    FOk->setEnabled(!FList->selectedItems().isEmpty());
}

qsizetype TFUSBPrinters::GetListSelectedIndex() const
{
    qsizetype result = -1;
    const QList<QTreeWidgetItem *> selected = FList->selectedItems();
    if (!PrinterList || selected.isEmpty())
        return result;
    // The name is used instead of the row's position, which differs from the list index when
    // offline rows are hidden. Example: for a list A, B, A with a row A selected, the loop keeps
    // overwriting result and returns 2.
    const QString name = selected.first()->text(0);
    for (qsizetype i = 0; i < PrinterList->size(); ++i)
        if (PrinterList->at(i).PrinterName == name)
            result = i; // the last of equal names
    return result;
}

void TFUSBPrinters::retranslateUi()
{
    setWindowTitle(tr("USB printers"));
    FLabelSeveral->setText(tr("More than one USB printer has been detected."));
    FLabelSelect->setText(tr("Please select the printer to update:"));
    FList->setHeaderLabels({tr("Printer name"), tr("Port")});
    FHideOffline->setText(tr("Hide offline printers"));
    FOk->setText(tr("&OK"));
    FCancel->setText(tr("&Cancel"));
}
