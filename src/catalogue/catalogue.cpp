/*
 * Holds every per-model fact as fixed tables, all indexed by model number: display names, a facts
 * table built row by row, firmware file extensions, and the paired filter-slot names and masks.
 * The lookups by index go through requireModel, which throws std::out_of_range for a bad index;
 * model() and the slot functions check the range themselves and return nothing or an empty string
 * instead. model() gathers the other lookups into one Model record, so a new fact added to the
 * table reaches callers only if it is copied there too.
 */
#include "catalogue.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace Catalogue {

namespace {

using enum PortEntry;

// Shared port lists that the facts rows copy; the order of each list is the order the entries
// appear in a model's port list.
const std::vector<PortEntry> SerialParallel{Serial, Parallel};
const std::vector<PortEntry> AllPorts{Serial, Parallel, Usb, Ethernet};
const std::vector<PortEntry> SerialUsbEthernet{Serial, Usb, Ethernet};
const std::vector<PortEntry> EthernetOnly{Ethernet};

// Indexed by model number, so its order must match the rows of allFacts and of ModelFirmwareFiles;
// inserting a model means inserting at the same position in all three.
const char *const DisplayNames[ModelCount] = {
    "Corvin3 200dpi",
    "Corvin3 300dpi",
    "Corvin4 200dpi",
    "Corvin4 300dpi",
    "K8 200dpi",
    "K3-2",
    "K3",
    "K4",
    "K6",
    "K8 300dpi",
    "R4",
    "Ostrel K",
    "K2+",
    "K4+, K4.3+, K4+M, K4+T",
    "K6+",
    "K8+",
    "Ostrel+2, Ostrel+4, Ostrel+6",
    "Ostrel C6",
    "Vinta 4",
    "ZEB4, ZEB6",
    "FEN4, FEN6",
    "GRAU4M, GRAU4T",
    "IDRA1, IDRA4",
    "PELVO 2, PELVO 4, PELVO 4.3, PELVO 6.3",
    "VINTA 4S",
    "IDRA2, IDRA5",
    "MERV",
    "OSTREL Q",
    "ZEB Q",
    "DULMA 2",
};

// Fills a ModelFacts in member order, so that most rows can leave the password box and port
// selection at their defaults; the slot pair is split as firmware slot first, second-kind slot
// second.
ModelFacts row(SecondKind second, const std::vector<PortEntry> &ports, EthernetMode ethernet,
               bool command, PrepareKind prepare, int waitMs, const char *picture,
               std::pair<int, int> filterSlots, PasswordBox passwords = PasswordBox::Never,
               PortSelection selection = PortSelection::Remembered)
{
    return ModelFacts{second,
                      ports,
                      ethernet,
                      command,
                      prepare,
                      waitMs,
                      picture,
                      filterSlots.first,
                      filterSlots.second,
                      passwords,
                      selection};
}

// Built on the first call as a function-local static, copying the shared port lists into each row;
// there are 30 rows, one per model, in DisplayNames order.
const std::vector<ModelFacts> &allFacts()
{
    using enum PrepareKind;
    // Short local names keep the rows readable; EthernetMode::None is called NoEthernet because
    // None already names SecondKind::None here.
    constexpr auto None = SecondKind::None, Bootloader = SecondKind::Bootloader,
                   Ppp = SecondKind::Ppp;
    constexpr auto RawTcp = EthernetMode::RawTcp, RawTcpPortHidden = EthernetMode::RawTcpPortHidden,
                   Ftp = EthernetMode::Ftp, NoEthernet = EthernetMode::None;
    constexpr auto WithEthernet = PasswordBox::WithEthernet;
    // Filter slots: firmware, then the second update kind index (a blank slot where there is
    // no second kind; model 26 uses its firmware slot for both).
    static const std::vector<ModelFacts> table{
        row(None, SerialParallel, NoEthernet, false, FunctionKeys, 14000, "ImageCorvin3", {0, 1}),
        row(None, SerialParallel, NoEthernet, false, FunctionKeys, 14000, "ImageCorvin3", {2, 3}),
        row(None, SerialParallel, NoEthernet, false, FunctionKeys, 14000, "ImageCorvin4", {4, 5}),
        row(None, SerialParallel, NoEthernet, false, FunctionKeys, 14000, "ImageCorvin4", {6, 7}),
        row(None, SerialParallel, NoEthernet, false, FunctionKeys, 14000, "ImageK8_200", {8, 9}),
        row(Bootloader, AllPorts, RawTcp, false, Ready, 30000, "ImageK3_2", {12, 13}),
        row(Bootloader, AllPorts, RawTcp, true, Ready, 30000, "ImageK3", {10, 11}),
        row(Bootloader, AllPorts, RawTcp, true, Ready, 30000, "ImageK4", {12, 13}),
        row(Bootloader, AllPorts, RawTcp, true, Ready, 30000, "ImageK6", {12, 13}),
        row(Bootloader, AllPorts, RawTcp, true, Ready, 30000, "ImageK8", {12, 13}),
        row(Bootloader, SerialUsbEthernet, RawTcp, true, RedLed, 30000, "ImageR4", {14, 15},
            PasswordBox::Never, PortSelection::Unchanged),
        row(Bootloader, AllPorts, RawTcp, true, Ready, 30000, "ImageOstrelK", {12, 13}),
        row(Ppp, AllPorts, RawTcp, true, Ready, 35000, "ImageK2plus", {16, 17}),
        row(Ppp, AllPorts, RawTcp, true, Ready, 35000, "ImageK4plus", {16, 17}),
        row(Ppp, AllPorts, RawTcp, true, Ready, 35000, "ImageK6plus", {16, 17}),
        row(Ppp, AllPorts, RawTcp, true, Ready, 35000, "ImageK8plus", {16, 17}),
        row(Ppp, AllPorts, RawTcp, true, Ready, 35000, "ImageOstrelplus", {16, 17}),
        row(Ppp, AllPorts, RawTcp, true, Ready, 35000, "ImageOstrelC", {16, 17}),
        row(Ppp, AllPorts, RawTcp, true, Ready, 35000, "ImageVinta4", {16, 17}),
        row(Ppp, AllPorts, RawTcp, true, Ready, 35000, "ImageZEB", {16, 17}),
        row(Ppp, AllPorts, RawTcp, true, Ready, 35000, "ImageFEN", {16, 17}),
        row(Ppp, AllPorts, RawTcp, true, Ready, 35000, "ImageGRAU4", {16, 17}),
        row(Ppp, SerialUsbEthernet, Ftp, false, Ready, 50000, "ImageIDRA", {18, 19}, WithEthernet),
        row(None, SerialUsbEthernet, Ftp, false, Ready, 40000, "ImagePelvo", {20, 21},
            WithEthernet),
        row(None, SerialUsbEthernet, Ftp, false, Ready, 40000, "ImageVinta4S", {20, 21},
            WithEthernet),
        row(None, SerialUsbEthernet, Ftp, false, Ready, 40000, "ImageIDRA2", {20, 21},
            WithEthernet),
        row(None, EthernetOnly, Ftp, false, Ready, 50000, "ImageMERV", {22, 22},
            PasswordBox::Always, PortSelection::Fixed),
        row(None, SerialUsbEthernet, RawTcpPortHidden, true, Ready, 40000, "ImageOstrelQ", {20, 21},
            WithEthernet),
        row(None, SerialUsbEthernet, RawTcpPortHidden, true, Ready, 40000, "ImageZEBQ", {20, 21},
            WithEthernet),
        row(None, SerialUsbEthernet, RawTcpPortHidden, true, Ready, 40000, "ImageDULMA2", {20, 21},
            WithEthernet),
    };
    return table;
}

// Used by every lookup that indexes the tables directly, so a bad index throws rather than reading
// past an array.
void requireModel(int model)
{
    if (!isValidModel(model))
        throw std::out_of_range("printer model index out of range");
}

} // namespace

// Model 29 has no row here; firmwareExtension supplies its extension separately.
const std::array<ModelFirmwareFile, 29> ModelFirmwareFiles{{
    {"Corvin 3/200", ".32h"},
    {"Corvin 3/300", ".33h"},
    {"Corvin 4/200", ".42h"},
    {"Corvin 4/300", ".43h"},
    {"K8/200", ".k8"},
    {"K3-2", ".kx"},
    {"K3", ".k3"},
    {"K4", ".kx"},
    {"K6", ".kx"},
    {"K8/300", ".kx"},
    {"R4", ".r4"},
    {"Ostrel K", ".kx"},
    {"K2+", ".n2"},
    {"K4+, K4.3+, K4+M, K4+T", ".n2"},
    {"K6+", ".n2"},
    {"K8+", ".n2"},
    {"Ostrel+2, Ostrel+4, Ostrel+6", ".n2"},
    {"Ostrel C6", ".n2"},
    {"Vinta4", ".n2"},
    {"ZEB4, ZEB6", ".n2"},
    {"FEN4, FEN6", ".n2"},
    {"GRAU4M, GRAU4T", ".n2"},
    {"IDRA1, IDRA4", ".tfw"},
    {"PELVO 2, PELVO 4, PELVO 4.3, PELVO 6.3", ".tfw"},
    {"VINTA 4S", ".tfw"},
    {"IDRA2, IDRA5", ".tfw"},
    {"MERV", ".gz"},
    {"OSTREL Q", ".tfw"},
    {"ZEB Q", ".tfw"},
}};

// Slots come in pairs, firmware then second kind, and a slot no model's second kind uses holds "
// "; FirmwareFilterMasks must keep the same indexing.
const std::array<const char *, FilterSlotCount> FirmwareFilterNames{
    "Firmware Corvin 3/200",
    " ",
    "Firmware Corvin 3/300",
    " ",
    "Firmware Corvin 4/200",
    " ",
    "Firmware Corvin 4/300",
    " ",
    "Firmware K8/200",
    " ",
    "Firmware K3",
    "Bootloader K3",
    "Firmware K3.400, K4, K6, K8/300, Ostrel K",
    "Bootloader K3.400, K4, K6, K8/300, OstrelK",
    "Firmware R4",
    "Bootloader R4",
    "Firmware K+, Ostrel+, Ostrel C, Vinta4, ZEB, FEN, GRAU4",
    "PPP K+, Ostrel+, Ostrel C, Vinta4, ZEB, FEN, GRAU4",
    "Firmware IDRA1, IDRA4",
    "PPP IDRA",
    "Firmware PELVO, VINTA 4S, IDRA2, IDRA5, OSTREL Q, ZEB Q",
    " ",
    "Firmware MERV",
    " ",
};

// The mask at each index belongs to the name at the same index; fileFilter joins them and
// maskExtension strips the star.
const std::array<const char *, FilterSlotCount> FirmwareFilterMasks{
    "*.32h", " ",     "*.33h", " ",     "*.42h", " ",     "*.43h", " ",
    "*.k8",  " ",     "*.k3",  "*.bk3", "*.kx",  "*.bnl", "*.r4",  "*.bnl",
    "*.n2",  "*.ppp", "*.tfw", "*.ppp", "*.tfw", " ",     "*.gz",  " ",
};

bool isValidModel(int model)
{
    return model >= 0 && model < ModelCount;
}

const QStringList &displayNames()
{
    // The list is built once, on first use, from the Latin-1 names; the initialization of a
    // function-local static is thread-safe in C++11 and later.
    static const QStringList names = [] {
        QStringList list;
        for (const char *name : DisplayNames)
            list << QString::fromLatin1(name);
        return list;
    }();
    return names;
}

QString displayName(int model)
{
    requireModel(model);
    return displayNames().at(model);
}

int modelByDisplayName(const QString &name)
{
    // Exact, case-sensitive match; a name not in the list gives -1 from indexOf.
    return int(displayNames().indexOf(name));
}

QStringList singleNames(int model)
{
    // Splits on ", " exactly, so "ZEB4, ZEB6" gives "ZEB4" and "ZEB6", and a name without it comes
    // back as a one-element list.
    return displayName(model).split(QStringLiteral(", "));
}

ModelMatches modelsMatching(const QString &text)
{
    ModelMatches matches;
    const QString wanted = text.trimmed();
    bool isNumber = false;
    // A text that reads as a number is taken only as an index and never searched among names: " 7
    // " names model 7, while "30" or "-1" match nothing.
    const int index = wanted.toInt(&isNumber);
    if (isNumber) {
        if (isValidModel(index))
            matches.named.push_back(index);
        return matches;
    }
    for (int model = 0; model < ModelCount; ++model) {
        // For a one-name model the display name appears twice, which any_of does not mind.
        const QStringList names = QStringList(displayName(model)) + singleNames(model);
        const auto any = [&](auto test) {
            return std::any_of(names.begin(), names.end(), test);
        };
        // An exact match (letter case ignored) puts the model in named; otherwise a prefix match
        // makes it a candidate, so a model lands in one list at most. For "k4", model 7 ("K4") is
        // named and model 13 (via "K4+") is a candidate.
        if (any([&](const QString &name) {
                return name.compare(wanted, Qt::CaseInsensitive) == 0;
            }))
            matches.named.push_back(model);
        else if (!wanted.isEmpty() && any([&](const QString &name) {
                     return name.startsWith(wanted, Qt::CaseInsensitive);
                 }))
            matches.candidates.push_back(model);
    }
    return matches;
}

const ModelFacts &facts(int model)
{
    requireModel(model);
    return allFacts()[size_t(model)];
}

QString firmwareExtension(int model)
{
    requireModel(model);
    // Model 29 falls past the 29-row table and gets ".tfw".
    if (model < int(ModelFirmwareFiles.size()))
        return QString::fromLatin1(ModelFirmwareFiles[size_t(model)].extension);
    return QStringLiteral(".tfw");
}

int filterSlot(int model, int kind)
{
    const ModelFacts &f = facts(model);
    // Any kind other than KindSecond is read as the firmware slot.
    return kind == KindSecond ? f.secondSlot : f.firmwareSlot;
}

QString fileFilter(int slot)
{
    // An out-of-range slot gives an empty string, not an exception; slot 10 gives "Firmware
    // K3|*.k3".
    if (slot < 0 || slot >= FilterSlotCount)
        return QString();
    return QString::fromLatin1(FirmwareFilterNames[size_t(slot)]) + QLatin1Char('|') +
           QString::fromLatin1(FirmwareFilterMasks[size_t(slot)]);
}

QString maskExtension(int slot)
{
    if (slot < 0 || slot >= FilterSlotCount)
        return QString();
    QString mask = QString::fromLatin1(FirmwareFilterMasks[size_t(slot)]);
    // Only one leading star goes: "*.bk3" becomes ".bk3", and a blank " " mask stays " ".
    if (mask.startsWith(QLatin1Char('*')))
        mask.remove(0, 1);
    return mask;
}

QString expectedExtension(int model, int kind)
{
    // The second kind takes its extension from its filter mask, while firmware takes the catalogue
    // extension; model 7's second kind uses slot 13, giving ".bnl".
    return kind == KindSecond ? maskExtension(filterSlot(model, kind)) : firmwareExtension(model);
}

const char *secondKindCaption(int model)
{
    switch (facts(model).secondKind) {
    case SecondKind::Bootloader:
        // QT_TRANSLATE_NOOP only marks the text for translation; callers translate it in the
        // "Quorvane" context.
        return QT_TRANSLATE_NOOP("Quorvane", "Bootloader");
    case SecondKind::Ppp:
        return QT_TRANSLATE_NOOP("Quorvane", "PPP");
    case SecondKind::None:
        break;
    }
    // Reached for models without a second kind.
    return nullptr;
}

int updateKindCount(int model)
{
    return facts(model).secondKind == SecondKind::None ? 1 : 2;
}

int updateWaitMs(int model, int kind)
{
    // The second kind waits SecondKindWaitMs for every model; only the firmware wait comes from
    // the table.
    return kind == KindSecond ? SecondKindWaitMs : facts(model).firmwareWaitMs;
}

bool sendsUpdateCommand(int model, int kind)
{
    // The command is only ever sent for firmware, whatever the table says.
    return kind == KindFirmware && facts(model).sendsCommand;
}

bool showsPasswordBox(int model, bool ethernetSelected)
{
    switch (facts(model).passwordBox) {
    case PasswordBox::Always:
        return true;
    case PasswordBox::WithEthernet:
        return ethernetSelected;
    case PasswordBox::Never:
        break;
    }
    return false;
}

bool updatesOverFtp(int model)
{
    return facts(model).ethernet == EthernetMode::Ftp;
}

bool offersPort(int model, PortEntry port)
{
    const auto &ports = facts(model).ports;
    return std::find(ports.begin(), ports.end(), port) != ports.end();
}

bool Model::offers(PortEntry port) const
{
    return std::find(ports.begin(), ports.end(), port) != ports.end();
}

// Unlike facts(), an invalid index gives nullopt instead of throwing.
std::optional<Model> model(int index)
{
    if (!isValidModel(index))
        return std::nullopt;
    const ModelFacts &f = facts(index);
    Model m;
    m.index = index;
    m.displayName = displayName(index);
    m.secondKind = f.secondKind;
    m.kindCount = updateKindCount(index);
    m.ports = f.ports;
    m.ethernet = f.ethernet;
    m.prepare = f.prepare;
    // Only the first kindCount entries are filled; for a one-kind model, extension[1] stays empty,
    // waitMs[1] zero and sendsCommand[1] false.
    for (int kind = 0; kind < m.kindCount; ++kind) {
        m.extension[size_t(kind)] = expectedExtension(index, kind);
        m.waitMs[size_t(kind)] = updateWaitMs(index, kind);
        m.sendsCommand[size_t(kind)] = sendsUpdateCommand(index, kind);
    }
    return m;
}

} // namespace Catalogue

qint64 FileSizeByName(const QString &name)
{
    // QFileInfo::size() is 64-bit; a missing entry, or one that is not a regular file, counts 0.
    const QFileInfo info(name);
    // A directory or a missing path counts as 0 instead of an error, so callers cannot tell those
    // from an empty file.
    return info.exists() && info.isFile() ? info.size() : 0;
}
