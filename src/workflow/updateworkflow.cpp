/*
 * Turns a user's update choice into an update plan and tells the user, in translated text, why
 * not, what to prepare and how a transfer ended. planUpdate checks the choice against the
 * catalogue in a fixed order: model, kind, file, port. It then fills the send properties from the
 * settings and hands the port-specific part to the port kind's row. prepare runs planUpdate first;
 * for USB it next finds the printer through the spooler. Unless only checking, it then asks for a
 * password and for confirmation. outcomeOf maps the send thread's result code and report onto an
 * outcome kind and its text.
 */
#include "updateworkflow.h"

#include "catalogue/catalogue.h"
#include "common/regularfile.h"
#include "ipv4address.h"
#include "portkinds.h"
#include "translation/filetexts.h"
#include "translation/tr.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QRegularExpression>

namespace Workflow {

// Only the last path component counts, so a dot in a directory name is ignored; the dot is kept.
// For example, "a.d/fw.BIN" gives ".BIN", "README" gives an empty string and ".hidden" gives
// ".hidden".
QString fileExtension(const QString &fileName)
{
    const QString name = QFileInfo(fileName).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

namespace {

// A result without a plan, so callers test the plan before reading anything else.
PlanResult refuse(Refusal::Reason reason, const QString &text, const QString &subject = QString(),
                  const QString &cause = QString())
{
    return PlanResult{std::nullopt, Refusal{reason, text, subject, cause}};
}

// The file checks against the extension that the model and update kind want.
std::optional<QString> checkFileFor(const QString &expected, const QString &fileName)
{
    const QFileInfo info(fileName);
    // Existence is checked before the extension, so a missing file with a wrong extension is
    // reported as not found.
    if (fileName.isEmpty() || !info.exists() || info.isDir())
        return Texts::tr("File not found %s").replace(QLatin1String("%s"), fileName);
    // The comparison ignores case: "FW.BIN" passes for ".bin".
    if (fileExtension(fileName).compare(expected, Qt::CaseInsensitive) != 0)
        return Texts::tr("The file %s is not a valid firmware file for this printer !")
            .replace(QLatin1String("%s"), info.fileName());
    // A FIFO or a device would put the printer into update mode and then never deliver a whole
    // file: only a readable regular file goes.
    QFile file;
    // The file is opened only to test it; the local QFile closes it when the function returns.
    if (const auto problem = RegularFile::open(file, fileName))
        return Texts::tr("The file %1 cannot be sent: %2.")
            .arg(QDir::toNativeSeparators(fileName), Texts::whyNotReadable(*problem));
    return std::nullopt;
}

// Any kind other than KindSecond is firmware; a second kind that is not PPP is named bootloader.
QString kindNameOf(Catalogue::SecondKind second, int kind)
{
    if (kind != Catalogue::KindSecond)
        return QStringLiteral("firmware");
    return second == Catalogue::SecondKind::Ppp ? QStringLiteral("ppp")
                                                : QStringLiteral("bootloader");
}

QString prepareTextOf(const Catalogue::Model &model, int kind)
{
    // Second kinds get their own texts whatever the model's prepare kind is.
    if (kind == Catalogue::KindSecond) {
        if (model.secondKind == Catalogue::SecondKind::Ppp)
            return Texts::tr("Prepare the printer to send your PPP file:\r\n"
                             " 1) Check that the printer is on\r\n"
                             " 2) Check that there is no error (red led on)");
        return Texts::tr("Prepare the printer to update the bootloader:\r\n"
                         " 1) Check that the printer is on\r\n"
                         " 2) Check that there is no error (red led on)");
    }
    switch (model.prepare) {
    case Catalogue::PrepareKind::FunctionKeys:
        return Texts::tr("Prepare the printer to update the firmware:\r\n"
                         " 1) Switch the printer off, press simultaneously the four function keys "
                         "and switch it on again.\r\n"
                         " 2) Check that the screen is displaying \"SYSTEM UPDATE\"\r\n"
                         "\r\n"
                         "Now the printer is waiting for the firmware, validating this dialog will "
                         "begin the update.");
    case Catalogue::PrepareKind::RedLed:
        return Texts::tr("Prepare the printer to update the firmware:\r\n"
                         " 1) Check that the printer is on\r\n"
                         " 2) Check that there is no error (red led on)");
    // Ready, and any value the switch does not list, falls through to the online-and-Ready text
    // below.
    case Catalogue::PrepareKind::Ready:
        break;
    }
    return Texts::tr("Prepare the printer to update the firmware:\r\n"
                     " 1) Make sure that your printer is online\r\n"
                     " 2) Take care that there is no error and that the printer displays "
                     "'Ready'.\r\n"
                     "Now the printer is waiting for the firmware, validating this dialog will "
                     "begin the update.");
}

} // namespace

std::optional<QString> checkFile(int model, int kind, const QString &fileName)
{
    return checkFileFor(Catalogue::expectedExtension(model, kind), fileName);
}

// An empty command means nothing is sent ahead of the file to switch the printer into update mode.
QByteArray commandFor(int model, int kind)
{
    return Catalogue::sendsUpdateCommand(model, kind) ? UpdateModeCommand : QByteArray();
}

// Three forms are tried in order: digits and dots, IPv6 with or without brackets, then a host
// name. Text of only digits and dots is judged as IPv4 alone and never falls through to the
// host-name test. The result is the normalised form, e.g. a bracketed "[::1]" gives "::1".
std::optional<QString> printerAddress(const QString &text)
{
    QString address = text.trimmed();
    static const QRegularExpression digitsAndDots(QStringLiteral("^[0-9.]+$"));
    if (digitsAndDots.match(address).hasMatch()) {
        const auto number = ipv4Number(address);
        return number ? std::optional<QString>(ipv4Text(*number)) : std::nullopt;
    }
    // The brackets are stripped before both later tests, so "[printer]" passes as the host name
    // "printer".
    if (address.startsWith(QLatin1Char('[')) && address.endsWith(QLatin1Char(']')))
        address = address.mid(1, address.size() - 2);
    const QHostAddress v6(address);
    if (!v6.isNull() && v6.protocol() == QAbstractSocket::IPv6Protocol)
        return v6.toString();
    // A host name: labels of letters, digits and hyphens, separated by dots.
    static const QRegularExpression hostName(
        QStringLiteral("^(?=.{1,253}\\.?$)[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?"
                       "(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*\\.?$"));
    if (hostName.match(address).hasMatch())
        return address;
    return std::nullopt;
}

// The account depends only on whether the update is the second kind.
QString ftpUserName(int kind)
{
    return kind == Catalogue::KindSecond ? QStringLiteral("ftpprint") : QStringLiteral("ftpadmin");
}

QString kindName(int model, int kind)
{
    return kindNameOf(Catalogue::facts(model).secondKind, kind);
}

// Each check returns the first refusal it meets, so a choice with several faults reports only the
// earliest in the order model, kind, file, empty file, port.
PlanResult planUpdate(const UpdateChoice &choice, const GlobalSettings &settings)
{
    // The model's facts, read once.
    const std::optional<Catalogue::Model> model = Catalogue::model(choice.model);
    if (!model)
        return refuse(Refusal::BadChoice,
                      Texts::tr("There is no printer model %1.").arg(choice.model));
    const QString &name = model->displayName;
    // Any kind outside the model's range gets the second-kind text, because the only kind beyond
    // the first is the second.
    if (choice.kind < 0 || choice.kind >= model->kindCount)
        return refuse(Refusal::KindNotOffered,
                      Texts::tr("The printer %1 has no second update kind.").arg(name), name);
    // A second kind the user did not name (None) is accepted as the model's own; only a named kind
    // that differs is refused.
    if (choice.kind == Catalogue::KindSecond &&
        choice.namedSecondKind != Catalogue::SecondKind::None &&
        choice.namedSecondKind != model->secondKind)
        return refuse(
            Refusal::KindNotOffered,
            Texts::tr("The printer %1 has no %2 update.")
                .arg(name, QLatin1String(choice.namedSecondKind == Catalogue::SecondKind::Ppp
                                             ? "PPP"
                                             : "bootloader")),
            name,
            Texts::tr("its second update kind is %1")
                .arg(kindNameOf(model->secondKind, choice.kind)));
    // The index is in range after the kind check above.
    const QString &expected = model->extension[size_t(choice.kind)];
    if (const auto refusal = checkFileFor(expected, choice.fileName)) {
        // The cause "expected …" is added only for an existing regular file whose extension
        // differs; missing or unreadable files get no cause.
        const bool wrongExtension =
            QFileInfo(choice.fileName).isFile() &&
            fileExtension(choice.fileName).compare(expected, Qt::CaseInsensitive) != 0;
        return refuse(Refusal::BadFile, *refusal, choice.fileName,
                      wrongExtension ? Texts::tr("expected %1").arg(expected) : QString());
    }
    // This runs after checkFileFor, so the file exists here; allowEmptyFile lets a zero-byte file
    // through.
    if (!choice.allowEmptyFile && FileSizeByName(choice.fileName) == 0)
        return refuse(Refusal::BadFile,
                      Texts::tr("The file %1 is empty.").arg(QFileInfo(choice.fileName).fileName()),
                      choice.fileName);
    if (!choice.port)
        return refuse(Refusal::BadChoice, Texts::tr("Please choose the port of the printer."));
    // The row is looked up before the offers test so that its name can go into the refusal.
    const PortKindRow &kind = portKindFor(model->index, *choice.port);
    if (!model->offers(*choice.port))
        return refuse(Refusal::PortNotOffered,
                      Texts::tr("The printer %1 cannot be updated over the port %2.")
                          .arg(name, Texts::tr(kind.name)),
                      name);

    UpdatePlan plan;
    plan.model = model->index;
    plan.kind = choice.kind;
    SendProperties &p = plan.properties;
    // The ESC timeout is already in milliseconds; the other two settings are in seconds, e.g. 5
    // becomes 5000.
    p.ESCtTimeOut = settings.escTimeOutMs;
    p.ConnectTimeOut = settings.connectTimeOutSeconds * 1000;
    p.StallTimeOut = settings.stallTimeOutSeconds * 1000;
    p.FtpPassive = settings.ftpPassive;
    // The row's setUp adds the port-specific properties and the target; its refusal is passed on
    // unchanged.
    if (const auto refusal = kind.setUp(choice, settings, plan))
        return PlanResult{std::nullopt, *refusal};

    // Set after setUp, so any command the row's setUp put into the properties is replaced by the
    // model's.
    p.Command = model->sendsCommand[size_t(choice.kind)] ? UpdateModeCommand : QByteArray();
    p.FileName = choice.fileName;
    plan.fileSize = FileSizeByName(choice.fileName);
    plan.waitMs = model->waitMs[size_t(choice.kind)];
    plan.prepareText = prepareTextOf(*model, choice.kind);
    return PlanResult{plan, {}};
}

Preparation::Status findUsbPrinter(const UpdateChoice &choice, UsbDiscovery &usb,
                                   UpdateQuestions &questions, UpdatePlan &plan, Refusal &refusal)
{
    // Every refusal goes through this lambda: it fills the out-parameter and yields Refused.
    const auto refused = [&](Refusal::Reason reason, const QString &text, const QString &subject,
                             const QString &cause = QString()) {
        refusal = Refusal{reason, text, subject, cause};
        return Preparation::Refused;
    };
    const auto unreachable = [&](const QString &cause) {
        return refused(Refusal::SpoolerUnreachable,
                       Texts::tr("The print spooler cannot be reached."), Texts::tr("USB"), cause);
    };

    TUSBPrinter chosen;
    if (!choice.usbPrinter.isEmpty()) {
        // A printer named by the user skips the search but is still looked up below.
        chosen.PrinterName = choice.usbPrinter; // named by the user: no search
    } else {
        const QString modelText =
            choice.modelText.isEmpty() ? Catalogue::displayName(choice.model) : choice.modelText;
        QList<TUSBPrinter> candidates;
        if (const auto cause = usb.GetUSBPrinters(modelText, candidates, choice.debugMode))
            return unreachable(*cause);
        if (candidates.isEmpty())
            return refused(Refusal::PrinterNotFound,
                           Texts::tr("No USB Windows driver seems to be installed.\r\nPlease "
                                     "install the Windows driver first."),
                           modelText);
        // A single candidate is taken without asking.
        int index = 0;
        if (candidates.size() > 1) {
            index = questions.chooseUsbPrinter(candidates);
            // When no choice can be asked for, the refusal's cause lists each candidate as name,
            // port and status separated by tabs, one per line.
            if (index == UpdateQuestions::CannotChoose) {
                QStringList rows;
                for (const TUSBPrinter &printer : std::as_const(candidates))
                    rows << QStringLiteral("%1\t%2\t%3")
                                .arg(printer.PrinterName, printer.PrinterPort,
                                     printerStatusName(printer.PrinterStatus));
                return refused(Refusal::SeveralPrinters,
                               Texts::tr("More than one USB printer has been detected."), modelText,
                               rows.join(QLatin1Char('\n')));
            }
            // Any other index outside the list counts as the user declining.
            if (index < 0 || index >= candidates.size())
                return Preparation::Declined;
        }
        chosen = candidates.at(index);
    }

    // The printer's state now, whether it was found or named.
    QString cause;
    TUSBPrinter current;
    switch (usb.lookUp(chosen.PrinterName, current, &cause)) {
    case Spooler::Lookup::Unreachable:
        return unreachable(cause);
    case Spooler::Lookup::CannotOpen:
        return refused(Refusal::PrinterNotFound,
                       Texts::tr("The print spooler has no printer %1.").arg(chosen.PrinterName),
                       chosen.PrinterName, cause);
    case Spooler::Lookup::CannotRead:
        // Unreadable state: the searched or named entry is used and treated as ready.
        current = chosen; // its state cannot be known: it is tried as it is
        current.PrinterStatus = tssPrinterReady;
        break;
    case Spooler::Lookup::Found:
        break;
    }
    // Only offline and paused block the update; tssNoPrinter passes.
    if (current.PrinterStatus == tssPrinterOffline)
        return refused(Refusal::PrinterNotReady,
                       Texts::tr("The printer you are trying to update is currently offline.\r\n"
                                 "Please first start the printer and then try again."),
                       chosen.PrinterName);
    if (current.PrinterStatus == tssPrinterPaused)
        return refused(Refusal::PrinterNotReady,
                       Texts::tr("The printer you are trying to update is currently paused.\r\n"
                                 "Please first start the printer and then try again."),
                       chosen.PrinterName);
    plan.properties.USBPrinterName = chosen.PrinterName;
    // The port from the search is preferred; a named printer has none, so the looked-up port is
    // used.
    plan.properties.USBPrinterPort =
        chosen.PrinterPort.isEmpty() ? current.PrinterPort : chosen.PrinterPort;
    plan.target = chosen.PrinterName;
    return Preparation::Ready;
}

QString printerStatusName(TtavPrinterStatus status)
{
    switch (status) {
    case tssPrinterOffline:
        return Texts::tr("offline");
    case tssPrinterPaused:
        return Texts::tr("paused");
    case tssPrinterReady:
    // No printer is shown as ready, like a ready printer.
    case tssNoPrinter:
        break;
    }
    return Texts::tr("ready");
}

// Steps in order: plan, USB printer, then (unless only checking) password and confirmation. The
// first step that does not succeed ends it with its refusal or decline.
Preparation prepare(const UpdateChoice &choice, const GlobalSettings &settings,
                    UpdateQuestions &questions, UsbDiscovery *usb, PrepareMode mode)
{
    Preparation result;
    PlanResult planned = planUpdate(choice, settings);
    if (!planned.plan) {
        result.refusal = planned.refusal;
        return result;
    }
    result.plan = *planned.plan;
    SendProperties &p = result.plan.properties;
    if (p.Kind == PortKind::Usb) {
        if (!usb) {
            result.refusal = Refusal{Refusal::NotAvailable, notAvailableText(Texts::tr("USB")),
                                     Texts::tr("USB"), QString()};
            return result;
        }
        result.status = findUsbPrinter(choice, *usb, questions, result.plan, result.refusal);
        if (result.status != Preparation::Ready)
            return result;
    }
    // Check mode asks for no password or confirmation, but the USB step above may already have
    // asked the user to choose a printer.
    if (mode == PrepareMode::Check) {
        result.status = Preparation::Ready;
        return result;
    }
    // Only rows that log in to an account ask, and only when the default passwords are not
    // requested; the plan's user name and password are handed to the question.
    if (portKind(p.Kind).account && !choice.useDefaultPasswords &&
        !questions.ftpPassword(p.FtpUserName, p.FtpPassword)) {
        result.status = Preparation::Declined;
        return result;
    }
    result.status =
        questions.confirmPrepare(result.plan) ? Preparation::Ready : Preparation::Declined;
    return result;
}

// The model must exist in the catalogue; its optional is dereferenced unchecked.
QString prepareText(int model, int kind)
{
    return prepareTextOf(*Catalogue::model(model), kind);
}

Outcome outcomeOf(std::optional<SendResult> code, const QString &cause)
{
    Outcome outcome;
    outcome.code = code;
    // Without a code, the outcome keeps its default kind and no text.
    if (!code)
        return outcome;
    switch (*code) {
    case SendResult::Done:
        outcome.kind = Outcome::Finished;
        break;
    case SendResult::Failed:
        outcome.kind = Outcome::Failed;
        // Only a failure keeps the cause.
        outcome.cause = cause;
        break;
    case SendResult::Cancelled:
    case SendResult::TcpCancelled:
        outcome.kind = Outcome::Cancelled;
        break;
    case SendResult::LoginRefused:
        outcome.kind = Outcome::LoginRefused;
        break;
    case SendResult::PrinterOpenFailed:
    case SendResult::PrinterInfoFailed:
        // The two printer codes return without a kind change and without text.
        return outcome;
    }
    outcome.text = resultText(*code);
    return outcome;
}

Outcome outcomeOf(const SendReport &report)
{
    Outcome outcome = outcomeOf(report.code, report.cause);
    outcome.bytesSent = report.bytesSent;
    // Only failures are refined, and refused takes precedence over unreachable; the hint is kept
    // only for failures.
    if (outcome.kind == Outcome::Failed) {
        outcome.hint = report.hint;
        if (report.refused)
            outcome.kind = Outcome::Refused;
        else if (report.unreachable)
            outcome.kind = Outcome::Unreachable;
    }
    return outcome;
}

QString nothingSentText(const QString &hint)
{
    // With a hint such as "check the cable" the text reads "Nothing was sent; check the cable."
    return hint.isEmpty() ? Texts::tr("Nothing was sent; try again.")
                          : Texts::tr("Nothing was sent; %1.").arg(hint);
}

QString busyText()
{
    return Texts::tr("An update is still being sent to the printer.\r\nPlease wait until it has "
                     "ended.");
}

QString waitAbandonedText()
{
    return Texts::tr("The file has been delivered; the printer goes on installing the update. "
                     "Leave it switched on until it is ready.");
}

QString resultText(SendResult code)
{
    switch (code) {
    case SendResult::Done:
        return Texts::tr("File transfer finished. Waiting to update...");
    case SendResult::Failed:
        return Texts::tr("Transfer failed.");
    case SendResult::Cancelled:
    case SendResult::TcpCancelled:
        return Texts::tr("Transfer cancelled by user.\r\nPlease cancel task on printer.");
    case SendResult::LoginRefused:
        return Texts::tr("Login failed. Please check username and/or password.");
    case SendResult::PrinterOpenFailed:
    case SendResult::PrinterInfoFailed:
        break;
    }
    // The two printer codes have no text here: an empty string.
    return QString();
}

QString transferringText()
{
    return Texts::tr("Transferring file...");
}

QString updateDoneText()
{
    return Texts::tr("Update done.\r\nIf your printer is not ready, please press any key on "
                     "printer to reboot it.");
}

} // namespace Workflow
