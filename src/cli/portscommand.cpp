/*
 * Lists the serial and parallel ports reported by SystemPorts, either as one line each (the kind,
 * a tab, then the port name) or as one JSON object with a "serial" and a "parallel" array. Both
 * forms go to stdout through Console::data.
 */
#include "portscommand.h"

#include "console.h"
#include "exitcodes.h"
#include "transfer/systemports.h"
#include "translation/tr.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

QList<OptionSpec> PortsCommand::options() const
{
    return {{QStringLiteral("--json"), QString(), Texts::tr("one JSON object on stdout")}};
}

int PortsCommand::run(const CliEnvironment &, const Arguments &arguments)
{
    QStringList serial;
    QStringList parallel;
    // Both lists are gathered before the format is chosen, so both forms show the same ports; in
    // the line form every serial port comes before every parallel one.
    SystemPorts::ListSystemPorts(SystemPorts::Kind::Serial, serial);
    SystemPorts::ListSystemPorts(SystemPorts::Kind::Parallel, parallel);
    if (arguments.has(QStringLiteral("--json"))) {
        const QJsonObject ports{{QStringLiteral("serial"), QJsonArray::fromStringList(serial)},
                                {QStringLiteral("parallel"), QJsonArray::fromStringList(parallel)}};
        Console::instance().data(QString::fromUtf8(QJsonDocument(ports).toJson()));
        return ExitCode::Done;
    }
    QString lines;
    // std::as_const keeps the range-for from detaching the implicitly shared list.
    for (const QString &port : std::as_const(serial))
        lines += QStringLiteral("serial\t") + port + QLatin1Char('\n');
    for (const QString &port : std::as_const(parallel))
        lines += QStringLiteral("parallel\t") + port + QLatin1Char('\n');
    Console::instance().data(lines);
    return ExitCode::Done;
}
