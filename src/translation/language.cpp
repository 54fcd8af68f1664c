#include "language.h"

#include "translation.h"

#include <QLocale>

namespace Language {

namespace {
QString g_current; // user-interface thread only
}

QString currentLanguage()
{
    return g_current;
}

void setCurrentLanguage(const QString &code)
{
    g_current = code;
}

QString systemLanguage()
{
    QString lang = qEnvironmentVariable("LANG");
    lang = lang.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
    if (!lang.isEmpty() && lang != u"C" && lang != u"POSIX")
        return lang;
    return QLocale::system().name();
}

QString gettextLanguage()
{
    QString locale;
    for (const char *variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = qEnvironmentVariable(variable);
        if (!locale.isEmpty())
            break;
    }
    locale = locale.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
    if (locale.isEmpty() || locale == u"C" || locale == u"POSIX")
        return QStringLiteral("C");
    // LANGUAGE is a list of preferences: the first with a catalogue is taken.
    QStringList candidates = qEnvironmentVariable("LANGUAGE").split(u':', Qt::SkipEmptyParts);
    candidates << locale;
    for (const QString &candidate : std::as_const(candidates)) {
        if (!Translation::catalogueFile(candidate).isEmpty())
            return candidate;
    }
    return candidates.first();
}

QString startupLanguage(const QString &stored)
{
    return stored.isEmpty() ? systemLanguage() : stored;
}

} // namespace Language
