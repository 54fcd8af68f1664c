// The main window's selection logic: what a model offers, which fields the port choice enables,
// the picture, the file filter, the label above the file field and the update wait time.

#include "dialogs/tfcomportdlg.h"
#include "dialogs/tfparallelportdlg.h"
#include "dialogs/tfprogressdlg.h"
#include "filenameedit.h"
#include "tfmainform.h"
#include "translation/tr.h"
#include "widgets/messagebox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSvgWidget>

using Catalogue::PortEntry;

namespace {

// Tab enters an option group at its selected entry; the arrow keys move within the group.
void keepTabOnChecked(const QList<QRadioButton *> &radios)
{
    for (QRadioButton *radio : radios)
        radio->setFocusPolicy(radio->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
}

} // namespace

int TFMainForm::modelIndex() const
{
    return cxComboBoxPrinterModel->currentIndex();
}

int TFMainForm::updateKindIndex() const
{
    return FKindButtons->checkedId();
}

int TFMainForm::portIndex() const
{
    return FPortButtons->checkedId();
}

void TFMainForm::cxComboBoxPrinterModelPropertiesCloseUp()
{
    FillUpdateKinds();
    FillPorts();
    ShowModelPicture();
    ApplyUpdateKind();
}

void TFMainForm::FillUpdateKinds()
{
    qDeleteAll(FKindRadios);
    FKindRadios.clear();
    const int model = modelIndex();
    // The captions are message ids of the translation: "Firmware", "Bootloader", "PPP".
    QStringList captions{Texts::tr(QT_TRANSLATE_NOOP("Quorvane", "Firmware"))};
    if (Catalogue::isValidModel(model)) {
        if (const char *second = Catalogue::secondKindCaption(model))
            captions << Texts::tr(second);
    }
    for (int i = 0; i < captions.size(); ++i) {
        auto *radio = new QRadioButton(captions.at(i), cxRadioGroupUpdateKind);
        radio->setObjectName(QStringLiteral("cxRadioGroupUpdateKind_%1").arg(i));
        radio->setMinimumWidth(125);
        FKindRow->insertWidget(i, radio);
        radio->show();
        FKindButtons->addButton(radio, i);
        FKindRadios << radio;
    }
    if (FKindRow->count() == int(FKindRadios.size()))
        FKindRow->addStretch(1);
    FKindRadios.first()->setChecked(true);
    keepTabOnChecked(FKindRadios);
    // Keep the tab order: the kinds come after the IP port field.
    QWidget *previous = cxMaskEditIPPort;
    for (QRadioButton *radio : std::as_const(FKindRadios)) {
        setTabOrder(previous, radio);
        previous = radio;
    }
    setTabOrder(previous, cxCheckBoxDefaultPassword);
}

QString TFMainForm::serialPortName() const
{
    return FComPortDlg ? FComPortDlg->SerialPort().Port : QString();
}

QString TFMainForm::parallelPortName() const
{
    return FParallelPortDlg ? FParallelPortDlg->ParallelPort().Port : QString();
}

QString TFMainForm::portCaption(PortEntry entry) const
{
    switch (entry) {
    case PortEntry::Serial:
        return serialPortName();
    case PortEntry::Parallel:
        return parallelPortName();
    case PortEntry::Usb:
        return tr("USB");
    case PortEntry::Ethernet:
        break;
    }
    return tr("Ethernet");
}

void TFMainForm::FillPorts()
{
    if (!FComPortDlg || !FParallelPortDlg || !FProgressDlg)
        return; // runs only once the window's dialogs exist
    const int model = modelIndex();
    if (!Catalogue::isValidModel(model))
        return;
    const int remembered = qMax(0, portIndex());
    cxButtonPort->show();

    qDeleteAll(FPortRadios);
    FPortRadios.clear();
    FPortEntries = Catalogue::facts(model).ports;
    int ethernetRow = -1;
    for (int i = 0; i < int(FPortEntries.size()); ++i) {
        auto *radio = new QRadioButton(portCaption(FPortEntries[size_t(i)]), cxRadioGroupPort);
        radio->setObjectName(QStringLiteral("cxRadioGroupPort_%1").arg(i));
        radio->show();
        setPortRow(radio, i, 0);
        FPortButtons->addButton(radio, i);
        FPortRadios << radio;
        if (FPortEntries[size_t(i)] == PortEntry::Ethernet)
            ethernetRow = i;
    }
    QWidget *previous = cxComboBoxPrinterModel;
    for (QRadioButton *radio : std::as_const(FPortRadios)) {
        setTabOrder(previous, radio);
        previous = radio;
    }
    setTabOrder(previous, cxButtonPort);

    // The IP fields sit on the Ethernet row.
    if (ethernetRow >= 0) {
        setPortRow(JvIPAddress, ethernetRow, 1);
        setPortRow(cxLabelIPPort, ethernetRow, 2);
        setPortRow(cxMaskEditIPPort, ethernetRow, 3);
    }
    const Catalogue::EthernetMode ethernet = Catalogue::facts(model).ethernet;
    const bool portFieldShown = ethernet == Catalogue::EthernetMode::RawTcp;
    JvIPAddress->setVisible(ethernetRow >= 0);
    cxLabelIPPort->setVisible(portFieldShown);
    cxMaskEditIPPort->setVisible(portFieldShown);

    const int count = int(FPortRadios.size());
    switch (Catalogue::facts(model).portSelection) {
    case Catalogue::PortSelection::Fixed:
        FPortRadios.first()->setChecked(true);
        keepTabOnChecked(FPortRadios);
        cxButtonPort->hide();
        JvIPAddress->setEnabled(true);
        return;
    case Catalogue::PortSelection::Unchanged:
        // The rebuild leaves the selection alone: a remembered position beyond the new
        // entries leaves none selected.
        if (remembered < count)
            FPortRadios.at(remembered)->setChecked(true);
        break;
    case Catalogue::PortSelection::Remembered:
        FPortRadios.at(qMin(remembered, count - 1))->setChecked(true);
        break;
    }
    cxRadioGroupPortClick();
}

void TFMainForm::selectPort(int index)
{
    if (index >= 0 && index < FPortRadios.size()) {
        FPortRadios.at(index)->setChecked(true);
        cxRadioGroupPortClick();
    }
}

void TFMainForm::cxRadioGroupPortClick()
{
    const int model = modelIndex();
    if (!Catalogue::isValidModel(model) ||
        Catalogue::facts(model).portSelection == Catalogue::PortSelection::Fixed)
        return;
    cxCheckBoxDefaultPassword->hide();
    cxButtonPort->show();
    JvIPAddress->setEnabled(false);
    cxLabelIPPort->setEnabled(false);
    cxMaskEditIPPort->setEnabled(false);

    keepTabOnChecked(FPortRadios);
    const int index = portIndex();
    if (index < 0) {
        cxButtonPort->hide();
        return;
    }
    switch (FPortEntries[size_t(index)]) {
    case PortEntry::Serial:
    case PortEntry::Parallel:
        setPortRow(cxButtonPort, index, 1);
        break;
    case PortEntry::Usb:
        cxButtonPort->hide();
        break;
    case PortEntry::Ethernet:
        cxButtonPort->hide();
        JvIPAddress->setEnabled(true);
        cxLabelIPPort->setEnabled(true);
        cxMaskEditIPPort->setEnabled(true);
        if (Catalogue::showsPasswordBox(model, true))
            cxCheckBoxDefaultPassword->show();
        break;
    }
}

void TFMainForm::cxRadioGroupUpdateKindClick()
{
    ApplyUpdateKind();
}

void TFMainForm::selectUpdateKind(int index)
{
    if (index >= 0 && index < FKindRadios.size())
        FKindRadios.at(index)->setChecked(true);
    ApplyUpdateKind();
}

void TFMainForm::ShowModelPicture()
{
    const int model = modelIndex();
    const QString name = Catalogue::isValidModel(model)
                             ? QString::fromLatin1(Catalogue::facts(model).picture)
                             : QString();
    for (QSvgWidget *picture : std::as_const(FPictures))
        picture->setVisible(picture->objectName() == name);
}

void TFMainForm::ApplyUpdateKind()
{
    keepTabOnChecked(FKindRadios);
    cxCheckBoxDefaultPassword->hide();
    const int model = modelIndex();
    const int kind = qMax(0, updateKindIndex());
    if (Catalogue::isValidModel(model)) {
        FProgressDlg->setUpdateWaitTime(Catalogue::updateWaitMs(model, Catalogue::KindFirmware));
        const int index = portIndex();
        const bool ethernetSelected =
            index >= 0 && FPortEntries[size_t(index)] == PortEntry::Ethernet;
        if (Catalogue::showsPasswordBox(model, ethernetSelected))
            cxCheckBoxDefaultPassword->show();
    }
    const QString label = tr("Browse for the file containing new %s:");
    if (kind == Catalogue::KindSecond) {
        FProgressDlg->setUpdateWaitTime(Catalogue::SecondKindWaitMs);
        lBrowseNewFile->setText(
            QString(label).replace(QLatin1String("%s"), FKindRadios.at(1)->text()));
    } else {
        lBrowseNewFile->setText(
            QString(label).replace(QLatin1String("%s"), FKindRadios.at(0)->text()));
    }
    ApplyFileFilter();
    if (FRestored) {
        // The file last chosen for this model and kind, if there is one.
        const QString last = ReadLastFileName();
        if (!last.isEmpty())
            JvFilenameEdit->setFileName(last);
    }
}

void TFMainForm::ApplyFileFilter()
{
    const int model = modelIndex();
    if (!Catalogue::isValidModel(model))
        return;
    const int slot = Catalogue::filterSlot(model, qMax(0, updateKindIndex()));
    FFileFilter = Catalogue::fileFilter(slot);
    const QString name = FFileFilter.section(QLatin1Char('|'), 0, 0);
    const QString mask = FFileFilter.section(QLatin1Char('|'), 1);
    JvFilenameEdit->setFilter(QStringLiteral("%1 (%2)").arg(name, mask));
    JvFilenameEdit->setTag(slot);
}

void TFMainForm::WriteLastFileName(const QString &name)
{
    const int kind = updateKindIndex();
    if (kind < 0)
        return;
    FIni.writeString(FKindRadios.at(kind)->text(), cxComboBoxPrinterModel->currentText(), name);
    saveSettingsFile();
}

QString TFMainForm::ReadLastFileName() const
{
    const int kind = updateKindIndex();
    if (kind < 0)
        return QString();
    return FIni.readString(FKindRadios.at(kind)->text(), cxComboBoxPrinterModel->currentText());
}

void TFMainForm::JvFilenameEditAfterDialog(const QString &fileName)
{
    if (fileName.isEmpty())
        return;
    JvFilenameEdit->setFileName(fileName);
    WriteLastFileName(fileName);
    cxButtonUpdate->setEnabled(true);
}

void TFMainForm::cxButtonPortClick()
{
    // The dialog of the selected entry starts from its caption; the caption then shows the
    // dialog's port, however the dialog was closed.
    const int index = portIndex();
    if (index < 0)
        return;
    QRadioButton *entry = FPortRadios.at(index);
    switch (FPortEntries[size_t(index)]) {
    case PortEntry::Serial:
        TFComPortDlg::ShowSerialPortDlg(this, entry->text());
        entry->setText(serialPortName());
        break;
    case PortEntry::Parallel:
        TFParallelPortDlg::ShowParallelPortDlg(this, entry->text());
        entry->setText(parallelPortName());
        break;
    case PortEntry::Usb:
    case PortEntry::Ethernet:
        break;
    }
}
