/*
 * Reads the program-wide settings from GlobalSettings::Section, checks one key's text before it is
 * stored, and maps a language code to the web site's page. read starts from a default-constructed
 * GlobalSettings, so a missing or unusable value keeps its default. Integers must lie in their
 * Ranges bounds, and addresses must be absolute http or https with a host. check uses the same key
 * names, Ranges and address test as read, so what it accepts read will also use.
 */
#include "globalsettings.h"

namespace {

const QString EsctTimeOut = QStringLiteral("EsctTimeOut");
const QString FTPPassive = QStringLiteral("FTPPassive");
const QString ConnectTimeOut = QStringLiteral("ConnectTimeOut");
const QString StallTimeOut = QStringLiteral("StallTimeOut");
const QString PageTimeOut = QStringLiteral("PageTimeOut");
const QString DownloadStallTimeOut = QStringLiteral("DownloadStallTimeOut");
const QString AppLanguage = QStringLiteral("AppLanguage");
const QString FTPPort = QStringLiteral("FTPPort");
const QString FTPPasswordFirmware = QStringLiteral("FTPPasswordFirmware");
const QString FTPPasswordPPP = QStringLiteral("FTPPasswordPPP");
const QString WebSite = QStringLiteral("WebSite");
const QString WebSiteFrench = QStringLiteral("WebSiteFrench");
const QString WebServer = QStringLiteral("WebServer");

struct Range
{
    // This holds references to the QString constants above; they are defined earlier in this file,
    // so they are built before Ranges.
    const QString &key;
    int lowest;
    int highest;
};

// Each integer key with its inclusive bounds. FTPPassive and the string keys are not listed and
// are checked separately.
const Range Ranges[] = {
    {EsctTimeOut, 0, GlobalSettings::MaxEscTimeOutMs},
    {ConnectTimeOut, 1, GlobalSettings::MaxConnectTimeOutSeconds},
    {StallTimeOut, 1, GlobalSettings::MaxStallTimeOutSeconds},
    {FTPPort, 1, GlobalSettings::MaxPort},
    {PageTimeOut, 1, GlobalSettings::MaxPageTimeOutSeconds},
    {DownloadStallTimeOut, 1, GlobalSettings::MaxStallTimeOutSeconds},
};

// Keys are found regardless of case, as in the settings file.
bool sameKey(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

int readInRange(const IniFile &ini, const QString &key, int fallback)
{
    // Keys are compared here with ==, not sameKey, since read passes the constants themselves.
    const int value = ini.readInteger(GlobalSettings::Section, key, fallback);
    for (const Range &range : Ranges)
        if (range.key == key)
            return value >= range.lowest && value <= range.highest ? value : fallback;
    // A key not in Ranges gives the fallback whatever the file holds.
    return fallback;
}

// An address the program may hand to the browser: absolute, http or https, with a host.
std::optional<QUrl> webAddress(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty())
        return url;
    return std::nullopt;
}

QUrl readWebAddress(const IniFile &ini, const QString &key, const QUrl &fallback)
{
    // A missing key reads as an empty string, which is not an address, so the fallback is used.
    return webAddress(ini.readString(GlobalSettings::Section, key)).value_or(fallback);
}

} // namespace

GlobalSettings GlobalSettings::read(const IniFile &ini)
{
    // d supplies every default.
    const GlobalSettings d;
    GlobalSettings s;
    s.escTimeOutMs = readInRange(ini, EsctTimeOut, d.escTimeOutMs);
    s.ftpPassive = ini.readBool(Section, FTPPassive, d.ftpPassive);
    s.connectTimeOutSeconds = readInRange(ini, ConnectTimeOut, d.connectTimeOutSeconds);
    s.stallTimeOutSeconds = readInRange(ini, StallTimeOut, d.stallTimeOutSeconds);
    s.ftpPort = readInRange(ini, FTPPort, d.ftpPort);
    s.pageTimeOutSeconds = readInRange(ini, PageTimeOut, d.pageTimeOutSeconds);
    s.downloadStallTimeOutSeconds =
        readInRange(ini, DownloadStallTimeOut, d.downloadStallTimeOutSeconds);
    // The passwords are taken as written, with no check.
    s.ftpPasswordFirmware = ini.readString(Section, FTPPasswordFirmware, d.ftpPasswordFirmware);
    s.ftpPasswordPpp = ini.readString(Section, FTPPasswordPPP, d.ftpPasswordPpp);
    s.webSite = readWebAddress(ini, WebSite, d.webSite);
    s.webSiteFrench = readWebAddress(ini, WebSiteFrench, d.webSiteFrench);
    s.webServer = readWebAddress(ini, WebServer, d.webServer);
    return s;
}

std::optional<QString> GlobalSettings::check(const QString &key, const QString &value)
{
    for (const Range &range : Ranges) {
        if (!sameKey(range.key, key))
            continue;
        bool ok = false;
        // The value is trimmed first, so " 21 " is accepted for FTPPort; "abc" fails toInt and
        // gets the range message, spelled with the constant's casing.
        const int number = value.trimmed().toInt(&ok);
        if (ok && number >= range.lowest && number <= range.highest)
            return std::nullopt;
        return QStringLiteral("%1 takes %2 to %3")
            .arg(range.key)
            .arg(range.lowest)
            .arg(range.highest);
    }
    if (sameKey(key, FTPPassive)) {
        // The value goes through a scratch IniFile and is read back with both fallbacks. A value
        // readBool recognises gives the same answer both times; an unrecognised one returns each
        // fallback, so the two differ.
        IniFile probe;
        probe.writeString(Section, key, value);
        if (probe.readBool(Section, key, true) == probe.readBool(Section, key, false))
            return std::nullopt;
        return QStringLiteral("%1 takes TRUE or FALSE").arg(FTPPassive);
    }
    if (sameKey(key, WebSite) || sameKey(key, WebSiteFrench) || sameKey(key, WebServer)) {
        if (webAddress(value))
            return std::nullopt;
        // The message repeats the key as the caller spelled it.
        return QStringLiteral("%1 takes an http:// or https:// address").arg(key);
    }
    // These keys accept any value.
    if (sameKey(key, AppLanguage) || sameKey(key, FTPPasswordFirmware) ||
        sameKey(key, FTPPasswordPPP))
        return std::nullopt;
    return QStringLiteral("there is no key %1 in section %2").arg(key, Section);
}

QUrl GlobalSettings::sitePage(const QString &languageCode) const
{
    // The code is lowercased, so "FR" and "ZH_TW" match too.
    const QString code = languageCode.toLower();
    // The French and German sites are used whole, with no language path added.
    if (code.startsWith(u"fr"))
        return webSiteFrench;
    if (code.startsWith(u"de"))
        return webSite;
    static const struct
    {
        const char16_t *prefix;
        const char16_t *path;
    } Paths[] = {
        {u"es", u"/es"}, {u"it", u"/it"}, {u"ko", u"/ko"}, {u"zh_cn", u"/cn"}, {u"zh_tw", u"/tw"}};
    // Any code not listed, "zh" alone for instance, gets the English path.
    QString path = QStringLiteral("/en");
    for (const auto &entry : Paths) {
        if (code.startsWith(QStringView(entry.prefix))) {
            path = QString::fromUtf16(entry.path);
            break;
        }
    }
    QUrl page = webSite;
    QString base = page.path();
    // Trailing slashes are dropped, so a base path "/site/" with "/it" gives "/site/it", and an
    // empty path gives "/it".
    while (base.endsWith(u'/'))
        base.chop(1);
    page.setPath(base + path);
    return page;
}

QString GlobalSettings::readLanguage(const IniFile &ini)
{
    return ini.readString(Section, AppLanguage);
}

void GlobalSettings::writeLanguage(IniFile &ini, const QString &code)
{
    ini.writeString(Section, AppLanguage, code);
}

QString GlobalSettings::readLanguageFrom(const QString &fileName)
{
    IniFile ini(fileName);
    // A file that cannot be loaded gives an empty code, the same as a file with no language.
    return ini.load() ? readLanguage(ini) : QString();
}
