#include "console.h"

#include "translation/tr.h"

Console &Console::instance()
{
    static Console console;
    return console;
}

void Console::data(const QString &text)
{
    std::fputs(qUtf8Printable(text), stdout);
    std::fflush(stdout);
}

void Console::status(const QString &text)
{
    if (quiet())
        return;
    std::fprintf(stderr, "%s\n", qUtf8Printable(Texts::forDisplay(text)));
    std::fflush(stderr);
}

void Console::notice(const QString &text)
{
    std::fprintf(stderr, "%s\n", qUtf8Printable(Texts::forDisplay(text)));
    std::fflush(stderr);
}

void Console::step(const QString &text, qint64 microseconds)
{
    if (!verbose())
        return;
    std::fprintf(stderr, "[%9.3f s] %s\n", double(microseconds) / 1e6, qUtf8Printable(text));
    std::fflush(stderr);
}

void Console::error(const QString &subject, const QString &text, const QString &cause,
                    const QString &hint)
{
    QString line = QStringLiteral("quorvane-cli: error: ");
    if (!subject.isEmpty())
        line += subject + QStringLiteral(": ");
    line += Texts::forDisplay(text).replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (!cause.isEmpty())
        line += QStringLiteral(" (") + cause + QLatin1Char(')');
    std::fprintf(stderr, "%s\n", qUtf8Printable(line));
    if (!hint.isEmpty())
        std::fprintf(stderr, "hint: %s\n", qUtf8Printable(hint));
    std::fflush(stderr);
}

void Console::usage(const QString &text, const QString &command)
{
    const QString help = command.isEmpty() ? QString() : command + QLatin1Char(' ');
    std::fprintf(stderr, "quorvane-cli: %s\n%s\n", qUtf8Printable(text),
                 qUtf8Printable(Texts::tr("Try 'quorvane-cli %1--help'.").arg(help)));
    std::fflush(stderr);
}

QString Console::bytes(qint64 count)
{
    if (count < 1024)
        return count == 1 ? QStringLiteral("1 byte") : QStringLiteral("%1 bytes").arg(count);
    const char *const units[] = {"KiB", "MiB", "GiB", "TiB"};
    double value = double(count) / 1024.0;
    int unit = 0;
    while (value >= 1024.0 && unit < 3) {
        value /= 1024.0;
        ++unit;
    }
    return QStringLiteral("%1 %2").arg(value, 0, 'f', 1).arg(QLatin1String(units[unit]));
}
