#include "updateworkflow.h"

#include "catalogue/catalogue.h"
#include "translation/tr.h"

#include <QFileInfo>

namespace Workflow {

QString fileExtension(const QString &fileName)
{
    const QString name = QFileInfo(fileName).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

std::optional<QString> checkFile(int model, int kind, const QString &fileName)
{
    const QFileInfo info(fileName);
    if (fileName.isEmpty() || !info.exists() || info.isDir())
        return Texts::tr("File not found %s").replace(QLatin1String("%s"), fileName);
    const QString expected = Catalogue::expectedExtension(model, kind);
    if (fileExtension(fileName).compare(expected, Qt::CaseInsensitive) != 0)
        return Texts::tr("The file %s is not a valid firmware file for this printer !")
            .replace(QLatin1String("%s"), info.fileName());
    return std::nullopt;
}

QByteArray commandFor(int model, int kind)
{
    return Catalogue::sendsUpdateCommand(model, kind) ? UpdateModeCommand : QByteArray();
}

void setUpRawTcp(SendProperties &properties, const QString &address, const QString &ipPort)
{
    properties.PortType = PortTypes::Ip;
    properties.IPPort = ipPort;
    properties.IPAddress = address;
}

void setUpTransfer(SendProperties &properties, int model, int kind, const QString &fileName)
{
    properties.Command = commandFor(model, kind);
    properties.FileName = fileName;
}

QString prepareText(int model, int kind)
{
    if (kind == Catalogue::KindSecond) {
        if (model >= 12 && model <= 22)
            return Texts::tr("Prepare the printer to send your PPP file:\r\n"
                             " 1) Check that the printer is on\r\n"
                             " 2) Check that there is no error (red led on)");
        return Texts::tr("Prepare the printer to update the bootloader:\r\n"
                         " 1) Check that the printer is on\r\n"
                         " 2) Check that there is no error (red led on)");
    }
    switch (Catalogue::facts(model).prepare) {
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

QString resultText(int code)
{
    switch (code) {
    case SendResult::Done:
        return Texts::tr("File transfer finished. Waiting to update...");
    case SendResult::Failed:
        return Texts::tr("Transfer failed.");
    case SendResult::Cancelled:
        return Texts::tr("Transfer cancelled by user.\r\nPlease cancel task on printer.");
    case SendResult::LoginRefused:
        return Texts::tr("Login failed. Please check username and/or password.");
    default:
        return QString();
    }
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
