/*
 * Holds the main window's choice of model, update kind and port entry, and derives from the
 * catalogue what the window shows for it. setModel is the entry point. Until it gets a valid
 * index, most queries return an empty value or -1, and setKind and setPort change nothing. Each
 * setModel resets the kind to firmware and reloads the entries, so the kind and port must be set
 * after the model.
 */
#include "choicemodel.h"

#include "translation/tr.h"

#include <algorithm>

namespace Workflow {

void ChoiceModel::setModel(int model)
{
    if (!Catalogue::isValidModel(model))
        return;
    // The position selected before, kept as the model's rule says.
    const int remembered = qMax(0, FPort);
    FModel = model;
    FKind = Catalogue::KindFirmware;
    FEntries = Catalogue::facts(model).ports;
    const int count = int(FEntries.size());
    // Example with three entries and position 4 selected before: Unchanged selects none (-1),
    // while Remembered selects the last entry, 2. With nothing selected before, remembered is 0,
    // so both keep position 0; with no entries at all, Remembered also gives -1.
    switch (Catalogue::facts(model).portSelection) {
    case Catalogue::PortSelection::Fixed:
        FPort = 0;
        break;
    case Catalogue::PortSelection::Unchanged:
        // A remembered position beyond the new entries leaves none selected.
        FPort = remembered < count ? remembered : -1;
        break;
    case Catalogue::PortSelection::Remembered:
        FPort = qMin(remembered, count - 1);
        break;
    }
}

void ChoiceModel::setKind(int kind)
{
    // The kind must be below the model's kind count, so for a model with one kind the selection
    // stays firmware.
    if (isValid() && kind >= 0 && kind < Catalogue::updateKindCount(FModel))
        FKind = kind;
}

void ChoiceModel::setPort(int index)
{
    if (!isValid() || Catalogue::facts(FModel).portSelection == Catalogue::PortSelection::Fixed)
        return;
    // An index outside the entries clears the selection rather than being ignored.
    FPort = index >= 0 && index < int(FEntries.size()) ? index : -1;
}

QStringList ChoiceModel::kindCaptions() const
{
    // The captions are message ids of the translation: "Firmware", "Bootloader", "PPP".
    QStringList captions{Texts::tr(QT_TRANSLATE_NOOP("Quorvane", "Firmware"))};
    if (isValid()) {
        // A second caption is added only when the catalogue gives one for the model; otherwise the
        // list holds Firmware alone, even for an invalid model.
        if (const char *second = Catalogue::secondKindCaption(FModel))
            captions << Texts::tr(second);
    }
    return captions;
}

bool ChoiceModel::ethernetSelected() const
{
    return FPort >= 0 && FPort < int(FEntries.size()) &&
           FEntries[size_t(FPort)] == Catalogue::PortEntry::Ethernet;
}

ChoiceModel::Fields ChoiceModel::fields() const
{
    Fields fields;
    if (!isValid())
        return fields;
    const Catalogue::ModelFacts &facts = Catalogue::facts(FModel);
    // The address row is the row of the first Ethernet entry, whichever entry is selected.
    const auto ethernet =
        std::find(FEntries.begin(), FEntries.end(), Catalogue::PortEntry::Ethernet);
    if (ethernet != FEntries.end())
        fields.addressRow = int(ethernet - FEntries.begin());
    fields.ipPortShown = facts.ethernet == Catalogue::EthernetMode::RawTcp;
    fields.passwordBox = Catalogue::showsPasswordBox(FModel, ethernetSelected());
    fields.portsFixed = facts.portSelection == Catalogue::PortSelection::Fixed;
    // With a fixed selection, the address may always be typed, while the IP port stays disabled
    // and Configure stays hidden.
    if (fields.portsFixed) {
        fields.addressEnabled = true;
        return fields;
    }
    // Address and IP port become editable only while the selected entry is the Ethernet one.
    fields.addressEnabled = fields.ipPortEnabled = ethernetSelected();
    // A device's entry has its port dialog behind the Configure button, on the entry's row.
    if (FPort >= 0 && (FEntries[size_t(FPort)] == Catalogue::PortEntry::Serial ||
                       FEntries[size_t(FPort)] == Catalogue::PortEntry::Parallel))
        fields.configureRow = FPort;
    return fields;
}

QString ChoiceModel::picture() const
{
    return isValid() ? QString::fromLatin1(Catalogue::facts(FModel).picture) : QString();
}

int ChoiceModel::filterSlot() const
{
    // fileFilter depends on this slot, so both follow the current model and kind.
    return isValid() ? Catalogue::filterSlot(FModel, FKind) : -1;
}

QString ChoiceModel::fileFilter() const
{
    return isValid() ? Catalogue::fileFilter(filterSlot()) : QString();
}

QString ChoiceModel::fileLabel() const
{
    const QStringList captions = kindCaptions();
    // A kind with no caption of its own falls back to the first caption, Firmware.
    return Texts::tr("Browse for the file containing new %s:")
        .replace(QLatin1String("%s"), captions.value(FKind, captions.first()));
}

int ChoiceModel::waitMs() const
{
    return isValid() ? Catalogue::updateWaitMs(FModel, FKind) : 0;
}

QString ChoiceModel::lastFileSection() const
{
    const QStringList captions = kindCaptions();
    // Uses the same fallback as fileLabel, so the section is the translated caption and changes
    // with the language in use.
    return captions.value(FKind, captions.first());
}

QString ChoiceModel::lastFileKey() const
{
    return isValid() ? Catalogue::displayName(FModel) : QString();
}

} // namespace Workflow
