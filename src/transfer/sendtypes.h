#pragma once

// Types shared by the send thread, its transports and its owners.

#include <QByteArray>
#include <QMetaType>
#include <QString>

#include <cstdint>
#include <optional>

// The phase of the current request.
enum TtavSendState : int
{
    tssCommand = 0, // command phase; on TCP also while the command bytes are on their way
    tssFile = 1,    // file phase
    tssEscSend = 2, // TCP only: the ESC t sequence is queued; the pause and the command follow
};

// Status of a printer in the print spooler.
enum TtavPrinterStatus : int
{
    tssPrinterOffline = 0,
    tssPrinterPaused = 1,
    tssPrinterReady = 2,
    tssNoPrinter = 3,
};

// The result of a request, and the spooler failures of USB discovery. The values are the numbers
// of the end-of-transfer notification; they leave the program's core only there (the send
// thread's result() signal) and in what the front ends show of them.
enum class SendResult : int
{
    Done = 0,
    Failed = 1,
    Cancelled = 2,
    LoginRefused = 3,
    TcpCancelled = -2,      // cancelled over raw TCP
    PrinterOpenFailed = -3, // USB discovery: a spooler printer cannot be opened
    PrinterInfoFailed = -4, // USB discovery: a spooler printer's information cannot be read
};

// The number a result carries in the notification, and the result of a number (nothing for a
// number that is none).
constexpr int resultNumber(SendResult result)
{
    return int(result);
}
std::optional<SendResult> resultOfNumber(int number);

// How a request reaches the printer, and so which transport carries it: a serial or parallel
// device, a USB printer through the print spooler, raw TCP, or the printer's FTP server. The
// port kinds' table of the workflow (workflow/portkinds.h) holds the rest of each kind.
enum class PortKind
{
    Serial,
    Parallel,
    Usb,
    RawTcp,
    Ftp,
};

// The result with which a request over the port kind reports a cancel.
SendResult cancelResultFor(PortKind kind);

// The names of the PortType field for the kinds that are not devices.
namespace PortTypes {
inline const QString Ip = QStringLiteral("IP");
inline const QString Ftp = QStringLiteral("FTP");
inline const QString Usb = QStringLiteral("USB");
} // namespace PortTypes

// The refusal of a port whose transport this version does not have.
QString notAvailableText(const QString &port);
// What to do when a printer on the network could not be reached.
QString networkUnreachableHint();
// Why a transfer ended when the printer took no data for the given milliseconds.
QString stalledCause(qint64 ms);

// The bytes that put a printer's interpreter back into its normal state.
inline const QByteArray EscT = QByteArray("\x1b\x74", 2);

constexpr int TcpChunkSize = 4096;
constexpr int DefaultEscTimeOutMs = 1000;
constexpr int DefaultConnectTimeOutMs = 10000;
constexpr int DefaultStallTimeOutMs = 60000;

// The properties of a send request. The owner writes them while the thread is idle and then
// calls Send(); the thread takes a copy when it wakes, so a request always sees one consistent set.
struct SendProperties
{
    PortKind Kind = PortKind::RawTcp;      // how the printer is reached
    QString PortType;                      // "IP", "FTP", "USB" or the device's name
    QString IPAddress;                     // dotted IPv4 address, for TCP and FTP
    QString IPPort;                        // TCP port as decimal text
    QByteArray Command;                    // bytes sent ahead of the file; empty: no command phase
    QString FileName;                      // file to send; empty: no file phase
    int ESCtTimeOut = DefaultEscTimeOutMs; // pause between ESC t and the command on TCP, ms
    int ConnectTimeOut = DefaultConnectTimeOutMs; // giving up on a TCP connection attempt, ms
    int StallTimeOut = DefaultStallTimeOutMs;     // giving up when the printer takes no data, ms
    int FtpStepTimeOut = 15000; // FTP: giving up a step that makes no progress, ms
    quint32 BaudRate = 115200;
    quint8 ByteSize = 8;
    quint8 Parity = 0;   // 0 none, 1 odd, 2 even
    quint8 StopBits = 0; // 0 one, 1 one and a half, 2 two
    QString USBPrinterName;
    QString USBPrinterPort;
    QString FtpUserName;
    QString FtpPassword;
    bool FtpPassive = true;
};

// The steps of a request, as a verbose display shows them.
enum class SendStep
{
    Connecting,  // a connection attempt (or the opening of a port) begins
    Connected,   // the printer accepted it
    EscTSent,    // ESC t has gone out; the pause begins
    PauseOver,   // the pause is over; the command follows
    CommandSent, // the command has gone out
    FileStarted, // the first bytes of the file go out
    FileSent,    // the last bytes of the file have gone out
    Closed,      // the connection (or port) was closed by us
};

// What became of one request, reported once it is over.
struct SendReport
{
    std::optional<SendResult> code; // the result; nothing when the request had none
    QString cause;                  // why it failed, in the user's language; may be empty
    QString hint;                   // what the user may do about a failure; may be empty
    // How a failure came about (the send thread sets them, once, as the request ends): after
    // some of its bytes may have reached the printer; with nothing sent because the printer
    // could not be reached (every failure before any byte went out that was not a refusal); or
    // with nothing sent because the file or the printer refused it.
    bool reachedPrinter = false;
    bool unreachable = false;
    bool refused = false;
    qint64 bytesSent = 0; // bytes of the file that the printer took
};
Q_DECLARE_METATYPE(SendReport)
Q_DECLARE_METATYPE(SendStep)
