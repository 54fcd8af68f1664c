/*
 * Writes all of the program's output through one shared Console: data goes to stdout and
 * everything else to stderr. Each write is flushed at once, so the two streams appear in the order
 * written. The texts given to it go through printable first, and the verbosity set on the instance
 * decides whether status and step lines appear.
 */
#include "console.h"

#include "translation/tr.h"

#include <algorithm>

Console &Console::instance()
{
    static Console console;
    return console;
}

QString Console::printable(const QString &text, QStringView keep)
{
    const auto isControl = [&](QChar c) {
        const char16_t u = c.unicode();
        // C0 characters, DEL and C1 characters count as control characters unless they are listed
        // in keep; everything from U+00A0 up passes.
        return (u < 0x20 || (u >= 0x7F && u <= 0x9F)) && !keep.contains(c);
    };
    if (std::none_of(text.begin(), text.end(), isControl))
        return text;
    QString shown;
    shown.reserve(text.size() + 16);
    for (const QChar c : text) {
        if (isControl(c))
            shown += QLatin1String("\\u") +
                     QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0');
        else
            shown += c;
    }
    return shown;
}

void Console::data(const QString &text)
{
    std::fputs(qUtf8Printable(printable(text)), stdout);
    std::fflush(stdout);
}

void Console::status(const QString &text)
{
    if (quiet())
        return;
    std::fprintf(stderr, "%s\n", qUtf8Printable(printable(Texts::forDisplay(text))));
    std::fflush(stderr);
}

void Console::notice(const QString &text)
{
    std::fprintf(stderr, "%s\n", qUtf8Printable(printable(Texts::forDisplay(text))));
    std::fflush(stderr);
}

void Console::step(const QString &text, qint64 microseconds)
{
    if (!verbose())
        return;
    // Microseconds are shown as seconds with three decimals in a field nine characters wide:
    // 1500000 shows as '[    1.500 s]'.
    std::fprintf(stderr, "[%9.3f s] %s\n", double(microseconds) / 1e6,
                 qUtf8Printable(printable(text)));
    std::fflush(stderr);
}

void Console::error(const QString &subject, const QString &text, const QString &cause,
                    const QString &hint)
{
    QString line = QStringLiteral("quorvane-cli: error: ");
    if (!subject.isEmpty())
        line += subject + QStringLiteral(": ");
    // Line breaks in the text become spaces, and the printable calls below keep nothing, so tabs
    // and newlines in the subject or cause are escaped too; each error stays one line, plus its
    // hint.
    line += Texts::forDisplay(text).replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (!cause.isEmpty())
        line += QStringLiteral(" (") + cause + QLatin1Char(')');
    std::fprintf(stderr, "%s\n", qUtf8Printable(printable(line, u"")));
    if (!hint.isEmpty())
        std::fprintf(stderr, "hint: %s\n", qUtf8Printable(printable(hint, u"")));
    std::fflush(stderr);
}

void Console::usage(const QString &text, const QString &command)
{
    // With a command, the pointer reads 'quorvane-cli send --help'; without one, 'quorvane-cli
    // --help'.
    const QString help = command.isEmpty() ? QString() : command + QLatin1Char(' ');
    std::fprintf(stderr, "quorvane-cli: %s\n%s\n", qUtf8Printable(printable(text)),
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
    // Divides until the value is under 1024 or TiB is reached: 1536 gives '1.5 KiB', and anything
    // from 1024 TiB up stays in TiB.
    while (value >= 1024.0 && unit < 3) {
        value /= 1024.0;
        ++unit;
    }
    return QStringLiteral("%1 %2").arg(value, 0, 'f', 1).arg(QLatin1String(units[unit]));
}
