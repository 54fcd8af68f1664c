#pragma once

// The USB printer chooser: when more than one printer of the model is installed in the print
// spooler, the user picks the one to update. The list shows the printers' names and ports in the
// order found; offline printers can be hidden (the choice is kept for the run).

#include "transfer/usbdiscovery.h"
#include "widgets/tfmaindlg.h"

#include <QList>
#include <QPointer>

class QCheckBox;
class QLabel;
class QPushButton;
class QTreeWidget;

class TFUSBPrinters : public TFMainDlg
{
    Q_OBJECT

public:
    // Shows the dialog modally with the caller's printers (not copied: the list must outlive
    // the reading of ListSelectedIndex()): 1 (OK, a printer chosen) or 2 (Cancel, the close
    // box). After OK, ListSelectedIndex() tells which.
    static int ShowUSBPrinters(QWidget *AParent, const QList<TUSBPrinter> &APrinterList);
    static TFUSBPrinters *instance() { return FUSBPrinters; }

    ~TFUSBPrinters() override;

    // The index in the list of the printer chosen: the last one whose name is that of the
    // selected row; -1 when none is.
    qsizetype ListSelectedIndex() const { return GetListSelectedIndex(); }

protected:
    void retranslateUi() override;

private:
    explicit TFUSBPrinters(QWidget *parent);
    qsizetype GetListSelectedIndex() const;
    void fillList();
    void updateOk();

    static QPointer<TFUSBPrinters> FUSBPrinters;
    const QList<TUSBPrinter> *PrinterList = nullptr;
    QLabel *FLabelSeveral = nullptr;
    QLabel *FLabelSelect = nullptr;
    QTreeWidget *FList = nullptr;
    QCheckBox *FHideOffline = nullptr;
    QPushButton *FOk = nullptr;
    QPushButton *FCancel = nullptr;
};
