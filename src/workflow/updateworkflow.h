#pragma once

// The update request, shared by the window's Update button and the command line: the checks on
// the user's choice with their refusal texts, the port set-up of the send thread, the choice of
// the update-mode command, the prepare-the-printer question, and what each result code means.
// The front ends only gather the choice, answer the questions and show what comes back.

#include "catalogue/catalogue.h"
#include "settings/globalsettings.h"
#include "transfer/sendtypes.h"
#include "transfer/usbdiscovery.h"

#include <QByteArray>
#include <QMetaType>
#include <QString>

#include <optional>

namespace Workflow {

// The wait before the install time of a USB update is counted.
constexpr int UsbWaitDelayMs = 8000;

// The text that switches a printer into update mode, sent ahead of the firmware file.
inline const QByteArray UpdateModeCommand = QByteArrayLiteral("q17;6914\r\n");

// The line settings of a serial port; at first those the serial port dialog shows at first.
struct SerialLine
{
    quint32 baudRate = 57600;
    quint8 byteSize = 8;
    quint8 parity = 0;   // 0 none, 1 odd, 2 even
    quint8 stopBits = 0; // 0 one, 1 one and a half, 2 two
};

// What the user chose, as the window's controls or the command line's options give it.
struct UpdateChoice
{
    int model = 0;
    int kind = Catalogue::KindFirmware;
    QString fileName;
    std::optional<Catalogue::PortEntry> port; // nothing: no port entry is selected
    QString device;                           // serial and parallel: the device name
    SerialLine serial;
    QString address;                         // Ethernet: the printer's address as entered
    QString ipPort = QStringLiteral("9100"); // raw TCP: the TCP port as entered
    bool ipPortWithAddress = false;          // the command line gave it with the address
    bool useDefaultPasswords = true;         // FTP
    bool allowEmptyFile = true;              // an empty file is sent as it is
    // The second kind the user named ("bootloader", "ppp"); None: whichever the model has.
    Catalogue::SecondKind namedSecondKind = Catalogue::SecondKind::None;
    // USB: the model's text for discovery (empty: its display name), or the spooler printer the
    // user named, taken whatever its driver and port; discovery writes its report in debug mode.
    QString modelText;
    QString usbPrinter;
    bool debugMode = false;
};

// Why an update was refused before anything was sent.
struct Refusal
{
    enum Reason
    {
        BadChoice,         // no such model, no port entry chosen
        KindNotOffered,    // the model has no such update kind
        BadFile,           // missing, unreadable, not a regular file, wrong extension
        PortNotOffered,    // the model cannot be updated over that port
        NotAvailable,      // the port's transport is not built into this version
        BadAddress,        // the printer's address or TCP port is not valid
        PrinterNotFound,   // USB: no printer of the model, or none of the name given
        PrinterNotReady,   // USB: the printer is offline or paused
        SeveralPrinters,   // USB: more than one printer fits and none was chosen
        SpoolerUnreachable // USB: the print spooler cannot be reached
    };
    Reason reason;
    QString text;    // in the user's language
    QString subject; // what it is about: the file, the address, the model
    QString cause;   // a short detail where one helps ("expected .n2"); may be empty
};

// An update ready to be sent: the send thread's properties and what the progress display needs.
struct UpdatePlan
{
    int model = 0;
    int kind = Catalogue::KindFirmware;
    SendProperties properties;
    QString target;      // where the update goes, for messages: "192.168.10.110:9100", a device
    qint64 fileSize = 0; // measured by the checks
    int waitMs = 0;      // the time the printer takes to install the file after the transfer
    int waitDelayMs = 0; // before that time is counted: 8 seconds over USB
    QString prepareText; // the prepare-the-printer text of the model and kind
};

// The questions an update asks of its user: the window answers them with dialogs, the command
// line from its options.
class UpdateQuestions
{
public:
    virtual ~UpdateQuestions() = default;
    // Shown the plan's prepare-the-printer text (and what is about to be sent); true lets the
    // update go on.
    virtual bool confirmPrepare(const UpdatePlan &plan) = 0;
    // The password of the printer's FTP account (only asked when the default passwords are not
    // used); false ends the update silently.
    virtual bool ftpPassword(const QString &userName, QString &password) = 0;
    // Which of several USB printers of the model to update: an index into printers,
    // NoPrinterChosen to end the update silently, or CannotChoose to refuse it with the list.
    virtual int chooseUsbPrinter(const QList<TUSBPrinter> &printers) = 0;
    static constexpr int NoPrinterChosen = -1;
    static constexpr int CannotChoose = -2;
};

struct PlanResult
{
    std::optional<UpdatePlan> plan; // set when every check passed
    Refusal refusal;                // else why not
};

// Checks the choice and sets up the port, the command and the file: the plan, or the refusal.
// Nothing is asked and nothing is sent.
PlanResult planUpdate(const UpdateChoice &choice, const GlobalSettings &settings);

struct Preparation
{
    enum Status
    {
        Ready,
        Refused,
        Declined // the user answered a question with no
    };
    Status status = Refused;
    UpdatePlan plan;
    Refusal refusal;
};

// What a preparation is for: an update to send, or a check of everything that sends nothing and
// asks no question (a dry run).
enum class PrepareMode
{
    Send,
    Check
};

// planUpdate, then the questions: what the Update button and "quorvane-cli send" do before
// they send. USB updates find their printer through usb (the send thread's discovery).
Preparation prepare(const UpdateChoice &choice, const GlobalSettings &settings,
                    UpdateQuestions &questions, UsbDiscovery *usb = nullptr,
                    PrepareMode mode = PrepareMode::Send);

// The printer of a USB plan: the one the choice names, else the one discovery finds (asking the
// user among several); then its state must let the update go. Sets the plan's printer and target.
Preparation::Status findUsbPrinter(const UpdateChoice &choice, UsbDiscovery &usb,
                                   UpdateQuestions &questions, UpdatePlan &plan, Refusal &refusal);

// A USB printer's state in a word: "ready", "offline" or "paused" (translated).
QString printerStatusName(TtavPrinterStatus status);

// The printer's address as it is connected to: a four-part IPv4 address (written with decimal
// parts), an IPv6 address (with or without brackets), or a host name; nothing when it is none
// of these. A text of digits and dots only must be a whole IPv4 address.
std::optional<QString> printerAddress(const QString &text);

// The account of the printers' FTP servers for an update kind: "ftpadmin" for firmware,
// "ftpprint" for the second kind.
QString ftpUserName(int kind);

// The English name of an update kind of a model: "firmware", "bootloader" or "ppp".
QString kindName(int model, int kind);

// The extension of a file name: from the last dot of its name on, dot included; empty when the
// name has none. Folders are not part of the name.
QString fileExtension(const QString &fileName);

// The file checks made before anything is sent: the file must exist (a folder does not count),
// carry the extension of the model and update kind (letter case ignored), and be a readable
// regular file. Answers the message to show when the file is refused.
std::optional<QString> checkFile(int model, int kind, const QString &fileName);

// The update-mode command for a model and update kind, or nothing.
QByteArray commandFor(int model, int kind);

// The prepare-the-printer text for a model and update kind, translated.
QString prepareText(int model, int kind);

// What became of an update, classified once from what the printer got: the window's texts, the
// command line's exit codes and its JSON all read this.
struct Outcome
{
    enum Kind
    {
        Finished,     // 0: the printer has every byte of the file; it installs it now
        Failed,       // 1: the transfer failed after bytes may have reached the printer
        Cancelled,    // 2, or -2 over raw TCP
        LoginRefused, // 3
        Refused,      // 1 with nothing sent: the file or the printer refused the update
        Unreachable,  // 1 with nothing sent: the printer could not be reached; safe to retry
        Other         // anything else: not about a transfer
    };
    std::optional<SendResult> code; // nothing: the request had no result
    Kind kind = Other;
    QString text;         // the program's text for the code (translated); empty for Other
    QString cause;        // why a transfer failed, when known (translated)
    QString hint;         // what the user may do about it, when known (translated)
    qint64 bytesSent = 0; // bytes of the file that the printer took
};
// The outcome of a result alone.
Outcome outcomeOf(std::optional<SendResult> code, const QString &cause = QString());
// The outcome of a request as the send thread reports it.
Outcome outcomeOf(const SendReport &report);

// The texts of the results of a transfer (a cancel over raw TCP is a cancel), translated; empty
// for the spooler failures of USB discovery.
QString resultText(SendResult code);

// What a user reads after a failure with nothing sent: that nothing was, and the hint.
QString nothingSentText(const QString &hint);

// The refusal while a transfer is still running.
QString busyText();

// The state text while the file is sent, translated.
QString transferringText();

// The text of a finished update, translated.
QString updateDoneText();

// Ctrl+C during the install wait: what the user should know.
QString waitAbandonedText();

} // namespace Workflow

Q_DECLARE_METATYPE(Workflow::Outcome)
