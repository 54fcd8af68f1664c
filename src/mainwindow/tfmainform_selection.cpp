// The main window's selection logic: what a model offers, which fields the port choice enables,
// the picture, the file filter, the label above the file field and the update wait time.

#include "dialogs/tfcomportdlg.h"
#include "dialogs/tfparallelportdlg.h"
#include "dialogs/tfprogressdlg.h"
#include "filenameedit.h"
#include "tfmainform.h"
#include "translation/tr.h"
#include "widgets/messagebox.h"
#include "workflow/portkinds.h"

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
    // Must run again whenever the checked entry changes: only the checked radio gets StrongFocus,
    // and the others get ClickFocus so Tab skips them. FillUpdateKinds, ApplyUpdateKind and
    // showPortFields each call it.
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
    // The id is the radio's position given in FillUpdateKinds, or -1 when none is checked; callers
    // turn -1 into the first kind with qMax(0, ...).
    return FKindButtons->checkedId();
}

int TFMainForm::portIndex() const
{
    // The id is the entry's position in FChoice.portEntries(), or -1 when no port is checked;
    // cxButtonPortClick then does nothing, and currentChoice leaves the port unset.
    return FPortButtons->checkedId();
}

void TFMainForm::cxComboBoxPrinterModelPropertiesCloseUp()
{
    // The model goes into FChoice first, because the rebuilt kinds and ports are read from it;
    // ApplyUpdateKind comes last because it reads the kind checked in the new radios.
    FChoice.setModel(modelIndex());
    FillUpdateKinds();
    FillPorts();
    ShowModelPicture();
    ApplyUpdateKind();
}

void TFMainForm::FillUpdateKinds()
{
    // Deleting a button also takes it out of FKindButtons and FKindRow, so the new ids start again
    // at 0.
    qDeleteAll(FKindRadios);
    FKindRadios.clear();
    const QStringList captions = FChoice.kindCaptions();
    for (int i = 0; i < captions.size(); ++i) {
        auto *radio = new QRadioButton(captions.at(i), cxRadioGroupUpdateKind);
        radio->setObjectName(QStringLiteral("cxRadioGroupUpdateKind_%1").arg(i));
        radio->setMinimumWidth(125);
        // insertWidget at position i keeps every radio in front of the stretch that an earlier
        // fill left at the end of the row.
        FKindRow->insertWidget(i, radio);
        radio->show();
        FKindButtons->addButton(radio, i);
        FKindRadios << radio;
    }
    // The stretch is added only when the row holds nothing but the new radios. For example, 3
    // radios give a count of 3 and one stretch; a later fill with 2 radios gives a count of 3, not
    // 2, so no second stretch is added.
    if (FKindRow->count() == int(FKindRadios.size()))
        FKindRow->addStretch(1);
    // value() falls back to the first radio when FChoice.kind() is not a position in the new list,
    // for example a kind beyond what the new model offers.
    FKindRadios.value(FChoice.kind(), FKindRadios.first())->setChecked(true);
    keepTabOnChecked(FKindRadios);
    // Keep the tab order: the kinds come after the IP port field.
    QWidget *previous = cxMaskEditIPPort;
    for (QRadioButton *radio : std::as_const(FKindRadios)) {
        // The Tab chain runs from the IP port field through each kind to the default-password box.
        setTabOrder(previous, radio);
        previous = radio;
    }
    setTabOrder(previous, cxCheckBoxDefaultPassword);
}

QString TFMainForm::serialPortName() const
{
    // A dialog that does not exist (null QPointer) gives an empty caption.
    return FComPortDlg ? FComPortDlg->SerialPort().Port : QString();
}

QString TFMainForm::parallelPortName() const
{
    return FParallelPortDlg ? FParallelPortDlg->ParallelPort().Port : QString();
}

QString TFMainForm::portCaption(PortEntry entry) const
{
    // A device's entry shows the device its port dialog chose; the others the kind's name.
    const Workflow::PortKindRow &kind = Workflow::portKindFor(FChoice.model(), entry);
    // Device rows show the chosen port name. A device entry other than Serial takes the parallel
    // dialog's port.
    if (kind.device)
        return entry == PortEntry::Serial ? serialPortName() : parallelPortName();
    // The name is translated on each fill, so FillPorts after SwitchLanguage shows the new
    // language.
    return tr(kind.name);
}

void TFMainForm::FillPorts()
{
    // Until all three dialogs exist and the choice is valid, the previous radios stay as they
    // were.
    if (!FComPortDlg || !FParallelPortDlg || !FProgressDlg || !FChoice.isValid())
        return; // runs only once the window's dialogs exist
    qDeleteAll(FPortRadios);
    FPortRadios.clear();
    const std::vector<PortEntry> &entries = FChoice.portEntries();
    for (int i = 0; i < int(entries.size()); ++i) {
        auto *radio = new QRadioButton(portCaption(entries[size_t(i)]), cxRadioGroupPort);
        radio->setObjectName(QStringLiteral("cxRadioGroupPort_%1").arg(i));
        radio->show();
        // Each entry gets column 0 of its own grid row; showPortFields places the network fields
        // and Configure button in columns 1 to 3 of a chosen row.
        setPortRow(radio, i, 0);
        FPortButtons->addButton(radio, i);
        FPortRadios << radio;
    }
    // The Tab chain runs from the model box through each port to the Configure button.
    QWidget *previous = cxComboBoxPrinterModel;
    for (QRadioButton *radio : std::as_const(FPortRadios)) {
        setTabOrder(previous, radio);
        previous = radio;
    }
    setTabOrder(previous, cxButtonPort);
    // A port of -1 leaves no radio checked, so portIndex() also gives -1.
    if (FChoice.port() >= 0)
        FPortRadios.at(FChoice.port())->setChecked(true);
    showPortFields();
}

void TFMainForm::showPortFields()
{
    // Where the network fields and the Configure button are, and which may be used.
    keepTabOnChecked(FPortRadios);
    const Workflow::ChoiceModel::Fields fields = FChoice.fields();
    // The fields move only when they have a row; otherwise they are just hidden where they stand.
    if (fields.addressRow >= 0) {
        setPortRow(JvIPAddress, fields.addressRow, 1);
        setPortRow(cxLabelIPPort, fields.addressRow, 2);
        setPortRow(cxMaskEditIPPort, fields.addressRow, 3);
    }
    JvIPAddress->setVisible(fields.addressRow >= 0);
    // Visible and enabled are set separately, so a field can be shown but greyed out.
    JvIPAddress->setEnabled(fields.addressEnabled);
    cxLabelIPPort->setVisible(fields.ipPortShown);
    cxMaskEditIPPort->setVisible(fields.ipPortShown);
    cxLabelIPPort->setEnabled(fields.ipPortEnabled);
    cxMaskEditIPPort->setEnabled(fields.ipPortEnabled);
    if (fields.configureRow >= 0)
        setPortRow(cxButtonPort, fields.configureRow, 1);
    cxButtonPort->setVisible(fields.configureRow >= 0);
    cxCheckBoxDefaultPassword->setVisible(fields.passwordBox);
}

void TFMainForm::selectPort(int index)
{
    if (index >= 0 && index < FPortRadios.size()) {
        FPortRadios.at(index)->setChecked(true);
        // setChecked is not a click, so the handler is called directly to bring FChoice and the
        // fields up to date.
        cxRadioGroupPortClick();
    }
}

void TFMainForm::cxRadioGroupPortClick()
{
    FChoice.setPort(portIndex());
    showPortFields();
}

void TFMainForm::cxRadioGroupUpdateKindClick()
{
    ApplyUpdateKind();
}

void TFMainForm::selectUpdateKind(int index)
{
    // An index out of range checks nothing new, but the kind already checked is still applied.
    if (index >= 0 && index < FKindRadios.size())
        FKindRadios.at(index)->setChecked(true);
    ApplyUpdateKind();
}

void TFMainForm::ShowModelPicture()
{
    const QString name = FChoice.picture();
    QSvgWidget *shown = nullptr;
    // A picture widget is made once per name and kept; the others are hidden rather than deleted,
    // so showing a model again reuses its widget.
    for (QSvgWidget *picture : std::as_const(FPictures)) {
        if (picture->objectName() == name)
            shown = picture;
        else
            picture->setVisible(false);
    }
    // An empty name shows no picture at all.
    if (!shown && !name.isEmpty()) {
        shown = new QSvgWidget(QStringLiteral(":/pictures/%1.svg").arg(name), FPictureArea);
        shown->setObjectName(name);
        shown->setAttribute(Qt::WA_TranslucentBackground);
        // The size is capped at the picture area, so a large SVG cannot widen the window.
        shown->setFixedSize(shown->sizeHint().boundedTo(FPictureArea->size()));
        // All pictures share cell 0,0 and lie on top of each other; only one is ever visible.
        static_cast<QGridLayout *>(FPictureArea->layout())->addWidget(shown, 0, 0, Qt::AlignCenter);
        FPictures << shown;
    }
    if (shown)
        shown->setVisible(true);
}

void TFMainForm::ApplyUpdateKind()
{
    // No checked kind counts as the first kind.
    FChoice.setKind(qMax(0, updateKindIndex()));
    keepTabOnChecked(FKindRadios);
    if (FChoice.isValid())
        FProgressDlg->setUpdateWaitTime(FChoice.waitMs());
    cxCheckBoxDefaultPassword->setVisible(FChoice.fields().passwordBox);
    lBrowseNewFile->setText(FChoice.fileLabel());
    ApplyFileFilter();
    // The remembered file is loaded only once FRestored is set; before that the file field is left
    // as it stands.
    if (FRestored) {
        // The file last chosen for this model and kind, if there is one.
        const QString last = ReadLastFileName();
        if (!last.isEmpty())
            JvFilenameEdit->setFileName(last);
    }
}

void TFMainForm::ApplyFileFilter()
{
    if (!FChoice.isValid())
        return;
    FFileFilter = FChoice.fileFilter();
    // FFileFilter has the form "name|mask"; for example "Firmware|*.bin" becomes "Firmware
    // (*.bin)". The mask is everything after the first bar.
    const QString name = FFileFilter.section(QLatin1Char('|'), 0, 0);
    const QString mask = FFileFilter.section(QLatin1Char('|'), 1);
    JvFilenameEdit->setFilter(QStringLiteral("%1 (%2)").arg(name, mask));
    JvFilenameEdit->setTag(FChoice.filterSlot());
}

void TFMainForm::WriteLastFileName(const QString &name)
{
    if (!FChoice.isValid())
        return;
    // The section and key come from the current model and kind, so each pair remembers its own
    // file. The file is saved at once.
    FIni.writeString(FChoice.lastFileSection(), FChoice.lastFileKey(), name);
    saveSettingsFile();
}

QString TFMainForm::ReadLastFileName() const
{
    if (!FChoice.isValid())
        return QString();
    return FIni.readString(FChoice.lastFileSection(), FChoice.lastFileKey());
}

void TFMainForm::JvFilenameEditAfterDialog(const QString &fileName)
{
    // An empty name, as from a cancelled dialog, changes neither the field nor the settings.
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
    // Only Serial and Parallel have a port dialog; Usb and Ethernet do nothing here.
    switch (FChoice.portEntries()[size_t(index)]) {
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
