#pragma once

// The main window's choices without its widgets: the model, its update kinds and port entries,
// and what the window shows for the choice made (which fields, the file filter and the label
// above the file field, the install wait time, where the last file of the choice is kept). The
// window's controls only pass the user's clicks in and show what comes out.

#include "catalogue/catalogue.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace Workflow {

class ChoiceModel
{
public:
    // What the window shows of the port entries and the network fields.
    struct Fields
    {
        int configureRow = -1;       // the row of the Configure button; -1: hidden
        int addressRow = -1;         // the row of the address fields; -1: no Ethernet entry
        bool addressEnabled = false; // the printer's address may be typed
        bool ipPortShown = false;    // the IP port and its label are shown
        bool ipPortEnabled = false;  // ... and may be typed
        bool passwordBox = false;    // "Use default passwords" is shown
        bool portsFixed = false;     // the one entry is selected for good; clicks change nothing
    };

    // Chooses a model (0 to 29): its update kinds are offered with the first selected, and its
    // port entries with the selection the model's rule keeps from the position selected before.
    // Nothing happens for an index that is no model.
    void setModel(int model);
    // Selects an update kind (ignored when the model has no such kind).
    void setKind(int kind);
    // Selects a port entry (-1: none); a model whose entries are fixed keeps its selection.
    void setPort(int index);

    int model() const { return FModel; }
    int kind() const { return FKind; }
    int port() const { return FPort; }
    bool isValid() const { return Catalogue::isValidModel(FModel); }

    // The update kinds' captions, translated: "Firmware", and "Bootloader" or "PPP".
    QStringList kindCaptions() const;
    const std::vector<Catalogue::PortEntry> &portEntries() const { return FEntries; }
    Fields fields() const;
    // The resource name of the model's picture.
    QString picture() const;
    // The file dialog's filter slot, and its filter: "name|mask".
    int filterSlot() const;
    QString fileFilter() const;
    // "Browse for the file containing new Firmware:", with the kind's caption.
    QString fileLabel() const;
    // The time the printer takes to install a file of this model and kind, in milliseconds.
    int waitMs() const;
    // Where the file last chosen for this model and kind is kept: the section (the kind's
    // caption, as it reads in the language in use) and the key (the model's display name).
    QString lastFileSection() const;
    QString lastFileKey() const;

private:
    bool ethernetSelected() const;

    int FModel = -1;
    int FKind = Catalogue::KindFirmware;
    int FPort = -1;
    std::vector<Catalogue::PortEntry> FEntries;
};

} // namespace Workflow
