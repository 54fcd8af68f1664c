/*
 * Lists every catalogue model, from index 0 up to Catalogue::ModelCount, as one tab-separated line
 * each or as one JSON array, written to stdout through Console::data. Two helpers turn a model
 * index into its update-kind names and its port names. Both output forms call the same helpers, so
 * the table and the JSON always carry the same kinds and ports. Fields in a table line are
 * separated by tabs, and lists inside a field by commas.
 */
#include "modelscommand.h"

#include "catalogue/catalogue.h"
#include "console.h"
#include "exitcodes.h"
#include "translation/tr.h"
#include "workflow/portkinds.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QStringList kinds(int model)
{
    // Firmware always comes first; a second kind is added only when Catalogue::secondKindCaption
    // gives a non-null caption for the model.
    QStringList names{QStringLiteral("Firmware")};
    if (const char *second = Catalogue::secondKindCaption(model))
        names << QLatin1String(second);
    return names;
}

QStringList ports(int model)
{
    QStringList names;
    // Each port entry of the model's facts becomes the listName of its port kind, kept in the
    // catalogue's order.
    for (const Catalogue::PortEntry entry : Catalogue::facts(model).ports)
        names << QLatin1String(Workflow::portKindFor(model, entry).listName);
    return names;
}

} // namespace

QString ModelsCommand::summary() const
{
    return Texts::tr("the printer models: index, name, update kinds, ports, firmware "
                     "extension");
}

QList<OptionSpec> ModelsCommand::options() const
{
    return {{QStringLiteral("--json"), QString(), Texts::tr("one JSON array on stdout")}};
}

int ModelsCommand::run(const CliEnvironment &, const Arguments &arguments)
{
    // With --json each model is an object, and its "names" array from Catalogue::singleNames
    // appears only in this form, not in the table.
    if (arguments.has(QStringLiteral("--json"))) {
        QJsonArray all;
        for (int model = 0; model < Catalogue::ModelCount; ++model) {
            all.append(QJsonObject{
                {QStringLiteral("index"), model},
                {QStringLiteral("name"), Catalogue::displayName(model)},
                {QStringLiteral("names"),
                 QJsonArray::fromStringList(Catalogue::singleNames(model))},
                {QStringLiteral("kinds"), QJsonArray::fromStringList(kinds(model))},
                {QStringLiteral("ports"), QJsonArray::fromStringList(ports(model))},
                {QStringLiteral("firmwareExtension"), Catalogue::firmwareExtension(model)},
            });
        }
        Console::instance().data(QString::fromUtf8(QJsonDocument(all).toJson()));
        return ExitCode::Done;
    }
    QString table;
    // The index fills %1 on its own; the four strings fill %2 to %5 in one multi-argument arg()
    // pass, so a name that itself contains "%3" is not substituted again.
    for (int model = 0; model < Catalogue::ModelCount; ++model)
        table += QStringLiteral("%1\t%2\t%3\t%4\t%5\n")
                     .arg(model)
                     .arg(Catalogue::displayName(model), kinds(model).join(QLatin1Char(',')),
                          ports(model).join(QLatin1Char(',')), Catalogue::firmwareExtension(model));
    Console::instance().data(table);
    return ExitCode::Done;
}
