#include "language.h"

#include "settings/globalsettings.h"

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
    const QString first = qEnvironmentVariable("LANGUAGE").section(QLatin1Char(':'), 0, 0);
    return first.isEmpty() ? locale : first;
}

QString startupLanguage(const QString &settingsFile)
{
    const QString stored = GlobalSettings::readLanguageFrom(settingsFile);
    return stored.isEmpty() ? systemLanguage() : stored;
}

} // namespace Language
