#pragma once

// The printer model catalogue: every fact that differs between printer models, compiled in.
// Everything here is pure data and pure functions of the model index (0 to 29).

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace Catalogue {

constexpr int ModelCount = 30;
constexpr int FilterSlotCount = 24;

// The update kind index as the main window's update-kind list gives it.
enum UpdateKindIndex : int
{
    KindFirmware = 0,
    KindSecond = 1
};

// What the second update kind of a model is, if it has one.
enum class SecondKind
{
    None,
    Bootloader,
    Ppp
};

// The entries of a model's port list, in list order.
enum class PortEntry
{
    Serial,
    Parallel,
    Usb,
    Ethernet
};

// What the Ethernet entry means for a model.
enum class EthernetMode
{
    None,
    RawTcp,
    RawTcpPortHidden,
    Ftp
};

// Which firmware prepare-the-printer text a model shows.
enum class PrepareKind
{
    FunctionKeys,
    RedLed,
    Ready
};

// When the "Use default passwords" box is shown for a model.
enum class PasswordBox
{
    Never,
    WithEthernet, // while the Ethernet entry is selected
    Always
};

// What a rebuild of the port list selects, and whether the port entries can be changed.
enum class PortSelection
{
    Remembered, // the position selected before, or the last entry when the list is shorter
    Unchanged,  // the rebuild leaves the selection alone: beyond the list, none is selected
    Fixed       // the first and only entry; clicks change nothing
};

struct ModelFirmwareFile
{
    const char *catalogueName;
    const char *extension; // dot included
};

struct ModelFacts
{
    SecondKind secondKind;
    std::vector<PortEntry> ports;
    EthernetMode ethernet;
    bool sendsCommand; // firmware updates send the update-mode command first
    PrepareKind prepare;
    int firmwareWaitMs;
    const char *picture; // resource name of the model's picture
    int firmwareSlot;    // filter slot of the firmware
    int secondSlot;      // filter slot of the second update kind index
    PasswordBox passwordBox;
    PortSelection portSelection;
};

// One row for each of the models 0 to 28; model 29 has none.
extern const std::array<ModelFirmwareFile, 29> ModelFirmwareFiles;
extern const std::array<const char *, FilterSlotCount> FirmwareFilterNames;
extern const std::array<const char *, FilterSlotCount> FirmwareFilterMasks;

constexpr int SecondKindWaitMs = 2000;

bool isValidModel(int model);

// The 30 display names, in model order.
const QStringList &displayNames();
QString displayName(int model);
// The model index of a display name written exactly, or -1.
int modelByDisplayName(const QString &name);
// The single names in a model's display name: "K4+, K4.3+, K4+M, K4+T" has four.
QStringList singleNames(int model);
// The models a user names by a text, letter case ignored: by its index, its display name or one
// of its single names. The candidates: the models with a name that begins with the text, for
// the user to choose from when the text names none.
struct ModelMatches
{
    std::vector<int> named;
    std::vector<int> candidates;
};
ModelMatches modelsMatching(const QString &text);

const ModelFacts &facts(int model);

// One model as the update reads it: every fact of it in one record, taken in one call.
struct Model
{
    int index = -1;
    QString displayName;
    SecondKind secondKind = SecondKind::None;
    int kindCount = 1;
    std::vector<PortEntry> ports;
    EthernetMode ethernet = EthernetMode::None;
    PrepareKind prepare = PrepareKind::Ready;
    // By update kind index (firmware, the second kind):
    std::array<QString, 2> extension;   // the extension its files must have, dot included
    std::array<int, 2> waitMs{};        // the install time
    std::array<bool, 2> sendsCommand{}; // the update-mode command goes first

    bool offers(PortEntry port) const;
};
// The model's record; nothing for an index that is no model.
std::optional<Model> model(int index);

// The firmware extension, dot included (".tfw" for model 29).
QString firmwareExtension(int model);
// The filter slot (0 to 23) for a model and an update kind index (0 or 1).
int filterSlot(int model, int kind);
// The file-dialog filter of a slot: name, "|", mask.
QString fileFilter(int slot);
// The extension of a slot's mask, that is the mask without its leading "*".
QString maskExtension(int slot);
// The extension a file of the given model and kind must have.
QString expectedExtension(int model, int kind);
// The English caption of a model's second update kind ("Bootloader" or "PPP"), or nullptr.
const char *secondKindCaption(int model);
// Number of update kinds a model offers (1 or 2).
int updateKindCount(int model);
// Update wait time in milliseconds for a model and an update kind index.
int updateWaitMs(int model, int kind);
// Whether a firmware update of the model sends the update-mode command ahead of the file.
bool sendsUpdateCommand(int model, int kind);
bool offersPort(int model, PortEntry port);
// Whether the "Use default passwords" box shows, with or without the Ethernet entry selected.
bool showsPasswordBox(int model, bool ethernetSelected);
// Whether the model's Ethernet entry is an upload to the printer's FTP server.
bool updatesOverFtp(int model);

} // namespace Catalogue

// The size in bytes of the named file; 0 when there is no such file.
qint64 FileSizeByName(const QString &name);
