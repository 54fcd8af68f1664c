/*
 * Describes each way of reaching the printer as a row of one static table. A row holds its
 * catalogue entry, caption, command-line option with its value name and extra options, and which
 * models offer it. It also holds how the option's value fills an UpdateChoice, and how a choice
 * becomes an UpdatePlan's send properties and target. Option functions write into the UpdateChoice
 * or GlobalSettings and return a message only when they refuse the value. Setup functions either
 * return a Refusal or fill the plan. Two rows share the Ethernet entry and the --ethernet option
 * and are told apart by whether the model updates over FTP.
 */
#include "portkinds.h"

#include "translation/tr.h"

namespace Workflow {

namespace {

Refusal badChoice(const QString &text, const QString &subject = QString())
{
    // A BadChoice refusal with its last text left empty.
    return Refusal{Refusal::BadChoice, text, subject, QString()};
}

std::optional<quint16> ipPortNumber(const QString &text)
{
    bool ok = false;
    // The value is trimmed first; a non-number fails the ok flag, while 0 or 70000 fail the range,
    // so only 1 to 65535 comes back.
    const uint port = text.trimmed().toUInt(&ok);
    if (!ok || port < 1 || port > 65535)
        return std::nullopt;
    return quint16(port);
}

// "HOST[:PORT]": an IPv6 address with a port is written in brackets. Nothing when malformed.
std::optional<std::pair<QString, QString>> splitHostPort(const QString &text)
{
    QString host = text;
    QString port;
    // Bracketed host: "[fe80::1]:9100" gives host "[fe80::1]", brackets kept, and port "9100".
    // "[fe80::1]" alone is kept whole as the host with no port. Anything but a colon after the
    // bracket, or a colon with nothing after it, is refused.
    if (text.startsWith(QLatin1Char('['))) {
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        if (close > 0 && close + 1 < text.size()) {
            if (text.at(close + 1) != QLatin1Char(':'))
                return std::nullopt;
            host = text.left(close + 1);
            port = text.mid(close + 2);
            if (port.isEmpty())
                return std::nullopt;
        }
    } else if (text.count(QLatin1Char(':')) == 1) {
        // This branch runs only for exactly one colon, so an unbracketed IPv6 address, which has
        // several, is taken whole as the host with no port; "printer:" is refused because its port
        // is empty.
        host = text.section(QLatin1Char(':'), 0, 0);
        port = text.section(QLatin1Char(':'), 1);
        if (port.isEmpty())
            return std::nullopt;
    }
    return std::pair{host, port};
}

// The printer's address checked, and as it stands before a port (an IPv6 address in brackets).
std::optional<Refusal> checkedAddress(const UpdateChoice &choice, QString &address, QString &host)
{
    const auto checked = printerAddress(choice.address);
    if (!checked)
        return Refusal{Refusal::BadAddress,
                       Texts::tr("\"%1\" is not a valid IP address. Please enter the printer's IP "
                                 "address, such as 192.168.10.110.")
                           .arg(choice.address.trimmed()),
                       choice.address.trimmed(), QString()};
    address = *checked;
    // An address with a colon is bracketed so a port can follow it in the target: "fe80::1"
    // becomes "[fe80::1]".
    host = address.contains(QLatin1Char(':')) ? QStringLiteral("[%1]").arg(address) : address;
    return std::nullopt;
}

// A time-out option of the command line, as the settings value of this run, checked as such.
std::optional<QString> applySeconds(const QString &key, const QString &value, int &seconds)
{
    // The value must pass the settings' own check for the key; when it fails, the seconds keep
    // their earlier value and the problem is returned.
    if (const auto problem = GlobalSettings::check(key, value))
        return problem;
    seconds = value.trimmed().toInt();
    return std::nullopt;
}

// Serial and parallel devices, by their name.
std::optional<QString> applyDevice(const QString &value, UpdateChoice &choice, GlobalSettings &)
{
    // Stored untrimmed; setUpDevice trims it and refuses it when it is blank.
    choice.device = value;
    return std::nullopt;
}

std::optional<Refusal> setUpDevice(PortKind kind, const UpdateChoice &choice, UpdatePlan &plan)
{
    const QString device = choice.device.trimmed();
    // A blank device name refuses the update before any property of the plan is set.
    if (device.isEmpty())
        return badChoice(Texts::tr("Please choose the port of the printer."), device);
    SendProperties &p = plan.properties;
    // The device name serves as both the port type and the shown target, and the serial line
    // values are copied even for a parallel port.
    p.Kind = kind;
    p.PortType = device;
    p.BaudRate = choice.serial.baudRate;
    p.ByteSize = choice.serial.byteSize;
    p.Parity = choice.serial.parity;
    p.StopBits = choice.serial.stopBits;
    plan.target = device;
    return std::nullopt;
}

const std::vector<PortOption> &serialOptions()
{
    // A default SerialLine provides the shown default values; both statics are built once, on the
    // first call.
    static const SerialLine line;
    static const std::vector<PortOption> options{
        {.name = "--baud",
         .valueName = "N",
         .help = QV_TR_NOOP("serial line speed (%1)"),
         .apply =
             [](const QString &value, UpdateChoice &choice, GlobalSettings &) {
                 bool ok = false;
                 choice.serial.baudRate = value.toUInt(&ok);
                 // Zero or a non-number refuses the speed, but the converted value is stored
                 // either way.
                 return ok && choice.serial.baudRate > 0
                            ? std::nullopt
                            : std::optional(Texts::tr("--baud takes a line speed such as 115200"));
             },
         .defaultValue = QString::number(line.baudRate)},
        {.name = "--data-bits",
         .valueName = "N",
         .help = QV_TR_NOOP("serial data bits (%1)"),
         .values = {QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"),
                    QStringLiteral("8")},
         .apply =
             [](const QString &value, UpdateChoice &choice, GlobalSettings &) {
                 choice.serial.byteSize = quint8(value.toUInt());
                 return std::optional<QString>();
             },
         .defaultValue = QString::number(line.byteSize)},
        {.name = "--parity",
         .valueName = "P",
         .help = QV_TR_NOOP("serial parity (none)"),
         .values = {QStringLiteral("none"), QStringLiteral("odd"), QStringLiteral("even")},
         .apply =
             [](const QString &value, UpdateChoice &choice, GlobalSettings &) {
                 const QStringList parities{QStringLiteral("none"), QStringLiteral("odd"),
                                            QStringLiteral("even")};
                 // Parity is stored as the value's position in this list: none 0, odd 1, even 2.
                 choice.serial.parity = quint8(parities.indexOf(value));
                 return std::optional<QString>();
             }},
        {.name = "--stop-bits",
         .valueName = "S",
         .help = QV_TR_NOOP("serial stop bits (1)"),
         .values = {QStringLiteral("1"), QStringLiteral("1.5"), QStringLiteral("2")},
         .apply =
             [](const QString &value, UpdateChoice &choice, GlobalSettings &) {
                 const QStringList stopBits{QStringLiteral("1"), QStringLiteral("1.5"),
                                            QStringLiteral("2")};
                 // Stop bits are also stored by position: "1" is 0, "1.5" is 1, "2" is 2.
                 choice.serial.stopBits = quint8(stopBits.indexOf(value));
                 return std::optional<QString>();
             }},
    };
    return options;
}

std::optional<QString> applyEthernet(const QString &value, UpdateChoice &choice,
                                     GlobalSettings &settings)
{
    // A malformed HOST:PORT refuses the option; a host without a port sets only the address and
    // leaves any earlier port settings as they were.
    const auto hostPort = splitHostPort(value);
    if (!hostPort)
        return Texts::tr("--ethernet takes HOST, HOST:PORT or [IPv6]:PORT, not '%1'").arg(value);
    choice.address = hostPort->first;
    if (hostPort->second.isEmpty())
        return std::nullopt;
    // The model decides which field the port fills, so the model must be set in the choice before
    // --ethernet is applied.
    if (Catalogue::updatesOverFtp(choice.model)) {
        // The port of an FTP printer is the port of its FTP server.
        if (const auto problem = GlobalSettings::check(QStringLiteral("FTPPort"), hostPort->second))
            return QStringLiteral("--ethernet: %1").arg(*problem);
        settings.ftpPort = hostPort->second.toInt();
    } else {
        choice.ipPort = hostPort->second;
        // Marks the port as given with the address, so a later --ip-port is refused as a second
        // port.
        choice.ipPortWithAddress = true;
    }
    return std::nullopt;
}

std::optional<Refusal> setUpRawTcp(const UpdateChoice &choice, const GlobalSettings &,
                                   UpdatePlan &plan)
{
    QString address;
    QString host;
    // The address is checked before the port, so a bad address is reported even when the port is
    // bad too.
    if (auto refusal = checkedAddress(choice, address, host))
        return refusal;
    const auto ipPort = ipPortNumber(choice.ipPort);
    if (!ipPort)
        return Refusal{
            Refusal::BadAddress, Texts::tr("The IP port must be a number from 1 to 65535."),
            QStringLiteral("%1:%2").arg(choice.address.trimmed(), choice.ipPort), QString()};
    SendProperties &p = plan.properties;
    p.Kind = PortKind::RawTcp;
    p.PortType = PortTypes::Ip;
    p.IPAddress = address;
    p.IPPort = QString::number(*ipPort);
    plan.target = QStringLiteral("%1:%2").arg(host, p.IPPort);
    return std::nullopt;
}

std::optional<Refusal> setUpFtp(const UpdateChoice &choice, const GlobalSettings &settings,
                                UpdatePlan &plan)
{
    QString address;
    QString host;
    if (auto refusal = checkedAddress(choice, address, host))
        return refusal;
    // An upload to the printer's FTP server, with the account of the update kind.
    SendProperties &p = plan.properties;
    p.Kind = PortKind::Ftp;
    p.PortType = PortTypes::Ftp;
    p.IPAddress = address;
    p.IPPort = QString::number(settings.ftpPort);
    p.FtpUserName = ftpUserName(choice.kind);
    // Without default passwords, no password is set here. With them, the second kind takes the PPP
    // password and every other kind the firmware one.
    if (choice.useDefaultPasswords)
        p.FtpPassword = choice.kind == Catalogue::KindSecond ? settings.ftpPasswordPpp
                                                             : settings.ftpPasswordFirmware;
    plan.target = settings.ftpPort == 21
                      ? QStringLiteral("ftp://%1").arg(host)
                      : QStringLiteral("ftp://%1:%2").arg(host).arg(settings.ftpPort);
    return std::nullopt;
}

std::optional<Refusal> setUpUsb(const UpdateChoice &choice, const GlobalSettings &,
                                UpdatePlan &plan)
{
    // A printer of the print spooler: which one is found before the update (findUsbPrinter).
    SendProperties &p = plan.properties;
    p.Kind = PortKind::Usb;
    p.PortType = PortTypes::Usb;
    // An empty printer name is kept in the properties, and the shown target then reads USB
    // instead.
    p.USBPrinterName = choice.usbPrinter;
    plan.target = choice.usbPrinter.isEmpty() ? Texts::tr("USB") : choice.usbPrinter;
    // Of the setups here, only the USB one sets plan.waitDelayMs.
    plan.waitDelayMs = UsbWaitDelayMs;
    return std::nullopt;
}

// The offer test of rows that every model offers.
bool always(int)
{
    return true;
}

} // namespace

QString PortOption::helpText() const
{
    const QString text = Texts::tr(help);
    // An option with no default shows its translated help as it stands; the others get the default
    // put in place of %1.
    return defaultValue.isEmpty() ? text : text.arg(defaultValue);
}

const std::vector<PortKindRow> &portKinds()
{
    // Built once on first call. The raw TCP row is offered only to models that do not update over
    // FTP, and the FTP row only to those that do, so each model gets exactly one Ethernet row. Row
    // order matters: portKindFor takes the first matching row, and both lookups fall back to the
    // front row, Ethernet over raw TCP.
    static const std::vector<PortKindRow> rows{
        {PortKind::RawTcp,
         Catalogue::PortEntry::Ethernet,
         QV_TR_NOOP("Ethernet"),
         "ethernet",
         false,
         false,
         "--ethernet",
         "HOST[:PORT]",
         QV_TR_NOOP("the printer's address (IPv4, [IPv6] or host name); the port is the raw TCP "
                    "port, or the FTP server's for an FTP model"),
         {{.name = "--ip-port",
           .valueName = "N",
           .help = QV_TR_NOOP("raw TCP port (%1)"),
           .apply =
               [](const QString &value, UpdateChoice &choice, GlobalSettings &) {
                   // Refused when --ethernet has already given a port; otherwise the value is
                   // stored unchecked, and setUpRawTcp checks it later.
                   if (choice.ipPortWithAddress)
                       return std::optional(
                           Texts::tr("the IP port is given twice (--ethernet and --ip-port)"));
                   choice.ipPort = value;
                   return std::optional<QString>();
               },
           .defaultValue = UpdateChoice().ipPort},
          {.name = "--connect-timeout",
           .valueName = "S",
           .help = QV_TR_NOOP("seconds to wait for the printer's answer (settings: "
                              "Global.ConnectTimeOut, %1 by default)"),
           .apply =
               [](const QString &value, UpdateChoice &, GlobalSettings &settings) {
                   // Goes through the settings check for Global.ConnectTimeOut and changes only
                   // this run's settings object, not the stored settings.
                   return applySeconds(QStringLiteral("ConnectTimeOut"), value,
                                       settings.connectTimeOutSeconds);
               },
           .defaultValue = QString::number(GlobalSettings().connectTimeOutSeconds)},
          {.name = "--stall-timeout",
           .valueName = "S",
           .help = QV_TR_NOOP("seconds the printer may take no data (settings: "
                              "Global.StallTimeOut, %1 by default)"),
           .apply =
               [](const QString &value, UpdateChoice &, GlobalSettings &settings) {
                   return applySeconds(QStringLiteral("StallTimeOut"), value,
                                       settings.stallTimeOutSeconds);
               },
           .defaultValue = QString::number(GlobalSettings().stallTimeOutSeconds)}},
         [](int model) { return !Catalogue::updatesOverFtp(model); },
         applyEthernet,
         setUpRawTcp},
        {PortKind::Ftp,
         Catalogue::PortEntry::Ethernet,
         QV_TR_NOOP("Ethernet"),
         "ethernet(ftp)",
         false,
         true,
         "--ethernet",
         "HOST[:PORT]",
         nullptr,
         {{.name = "--ftp-password-file",
           .valueName = "FILE|-",
           .help = QV_TR_NOOP("the FTP password: the first line of FILE, or of stdin for -; else "
                              "$QUORVANE_FTP_PASSWORD; else the default of the settings")},
          {.name = "--ftp-password",
           .valueName = "P",
           .help = QV_TR_NOOP("the FTP password itself; every user of this computer can read it "
                              "in the process list: prefer --ftp-password-file")},
          {.name = "--ftp-active",
           .valueName = "",
           .help = QV_TR_NOOP("active FTP data connections"),
           .apply =
               [](const QString &, UpdateChoice &, GlobalSettings &settings) {
                   // The option takes no value; it only switches this run's settings to active
                   // FTP.
                   settings.ftpPassive = false;
                   return std::optional<QString>();
               }}},
         Catalogue::updatesOverFtp,
         applyEthernet,
         setUpFtp},
        {PortKind::Serial, Catalogue::PortEntry::Serial, QV_TR_NOOP("serial"), "serial", true,
         false, "--serial", "DEVICE", QV_TR_NOOP("a serial port"), serialOptions(), always,
         applyDevice,
         [](const UpdateChoice &choice, const GlobalSettings &, UpdatePlan &plan) {
             // The serial and parallel setups differ only in the port kind they pass.
             return setUpDevice(PortKind::Serial, choice, plan);
         }},
        {PortKind::Parallel,
         Catalogue::PortEntry::Parallel,
         QV_TR_NOOP("parallel"),
         "parallel",
         true,
         false,
         "--parallel",
         "DEVICE",
         QV_TR_NOOP("a parallel port"),
         {},
         always,
         applyDevice,
         [](const UpdateChoice &choice, const GlobalSettings &, UpdatePlan &plan) {
             return setUpDevice(PortKind::Parallel, choice, plan);
         }},
        {PortKind::Usb,
         Catalogue::PortEntry::Usb,
         QV_TR_NOOP("USB"),
         "usb",
         false,
         false,
         "--usb",
         "",
         QV_TR_NOOP("the USB printer of the model in the print spooler (when there are several, "
                    "name one with --printer)"),
         {{.name = "--printer",
           .valueName = "QUEUE",
           .help = QV_TR_NOOP("this printer of the print spooler, whatever its driver and port"),
           .apply =
               [](const QString &value, UpdateChoice &choice, GlobalSettings &) {
                   // The name is stored even when blank, but a blank name refuses the option.
                   choice.usbPrinter = value;
                   return value.trimmed().isEmpty()
                              ? std::optional(
                                    Texts::tr("--printer takes the name of a spooler printer"))
                              : std::nullopt;
               }}},
         always,
         nullptr,
         setUpUsb},
    };
    return rows;
}

const PortKindRow &portKind(PortKind id)
{
    // An id with no row falls back to the first row rather than failing.
    for (const PortKindRow &row : portKinds())
        if (row.id == id)
            return row;
    return portKinds().front();
}

const PortKindRow &portKindFor(int model, Catalogue::PortEntry entry)
{
    // The entry alone is ambiguous for Ethernet; the offer test picks the raw TCP or the FTP row
    // for the model.
    for (const PortKindRow &row : portKinds())
        if (row.entry == entry && row.offeredFor(model))
            return row;
    return portKinds().front();
}

QStringList portOptions()
{
    QStringList options;
    // Both Ethernet rows share --ethernet, so repeats are skipped and each option appears once, in
    // table order.
    for (const PortKindRow &row : portKinds())
        if (!options.contains(QLatin1String(row.option)))
            options << QLatin1String(row.option);
    return options;
}

} // namespace Workflow
