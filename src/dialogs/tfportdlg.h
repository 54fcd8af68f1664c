#pragma once

// What the serial and the parallel port dialogs have in common: a group of settings whose first
// row is the port, chosen among the ports the system lists, and an OK button. Closing the
// dialog, by OK, the close box or Escape alike, stores the shown values; a value that cannot be
// stored keeps the dialog open.

#include "transfer/systemports.h"
#include "widgets/tfmaindlg.h"

class QComboBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QPushButton;

class TFPortDlg : public TFMainDlg
{
    Q_OBJECT

public:
    // The port shown in the list (empty when the list is empty).
    QString shownPort() const;

protected:
    TFPortDlg(QWidget *parent, SystemPorts::Kind kind, const QString &objectName);

    // Lists the system's ports (unless the dialog is shown already), selects defaultPort in the
    // list when it is there (else the selection stays) and shows the dialog modally, unless it is
    // shown already.
    void showFrom(const QString &defaultPort);
    // Stores the shown values in the record; false keeps the dialog open.
    virtual bool store() = 0;

    // OK, Escape and the close box (through reject) store; a failed store keeps it open.
    void accept() override;
    void reject() override;
    void retranslateUi() override;

    QGroupBox *cxGroupBox = nullptr;
    QFormLayout *FRows = nullptr;
    QLabel *cxLabelPort = nullptr;
    QComboBox *cxComboBoxPort = nullptr;
    QPushButton *cxButtonOk = nullptr;

private:
    void listPorts();

    const SystemPorts::Kind FKind;
};
