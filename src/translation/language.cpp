/*
 * Checks language codes and chooses the language: the stored setting, the system locale, or, for
 * command-line use, gettext's environment order. The current language is a plain global, read and
 * set only on the user-interface thread.
 */
#include "language.h"

#include "translation.h"

#include <QLocale>
#include <QRegularExpression>

namespace Language {

namespace {
QString g_current; // user-interface thread only
}

std::optional<QString> validCode(const QString &code)
{
    static const QRegularExpression form(
        QStringLiteral("^([A-Za-z0-9_-]+)(?:\\.[A-Za-z0-9_-]+)?(@[A-Za-z0-9_-]+)?$"));
    const QRegularExpressionMatch match = form.match(code);
    if (!match.hasMatch())
        return std::nullopt;
    // The codeset in the middle is dropped: "de_DE.UTF-8@euro" gives "de_DE@euro". "../x" has no
    // match because a leading dot is not allowed.
    return match.captured(1) + match.captured(2);
}

QString currentLanguage()
{
    return g_current;
}

void setCurrentLanguage(const QString &code)
{
    g_current = code;
}

namespace {

// A locale variable's language: without codeset and modifier; empty when unset or not valid.
QString localeLanguage(const char *variable)
{
    const std::optional<QString> code = validCode(qEnvironmentVariable(variable));
    // The modifier goes as well: "de_DE@euro" becomes "de_DE".
    return code ? code->section(QLatin1Char('@'), 0, 0) : QString();
}

} // namespace

QString systemLanguage()
{
    const QString lang = localeLanguage("LANG");
    // C and POSIX name no language, so the system locale decides.
    if (!lang.isEmpty() && lang != u"C" && lang != u"POSIX")
        return lang;
    return QLocale::system().name();
}

QString gettextLanguage()
{
    QString locale;
    for (const char *variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = localeLanguage(variable);
        if (!locale.isEmpty())
            break;
    }
    if (locale.isEmpty() || locale == u"C" || locale == u"POSIX")
        return QStringLiteral("C");
    // LANGUAGE is a list of preferences: the first with a catalogue is taken.
    QStringList candidates;
    for (const QString &entry : qEnvironmentVariable("LANGUAGE").split(u':', Qt::SkipEmptyParts)) {
        if (const std::optional<QString> code = validCode(entry))
            candidates << *code;
    }
    candidates << locale;
    for (const QString &candidate : std::as_const(candidates)) {
        if (!Translation::catalogueFile(candidate).isEmpty())
            return candidate;
    }
    // When no candidate has a catalogue, the first one is returned anyway: the first valid
    // LANGUAGE entry, else the locale.
    return candidates.first();
}

QString startupLanguage(const QString &stored)
{
    return validCode(stored).value_or(systemLanguage());
}

} // namespace Language
