#include "globalsettings.h"

namespace {

const QString EsctTimeOut = QStringLiteral("EsctTimeOut");
const QString FTPPassive = QStringLiteral("FTPPassive");
const QString ConnectTimeOut = QStringLiteral("ConnectTimeOut");
const QString StallTimeOut = QStringLiteral("StallTimeOut");
const QString AppLanguage = QStringLiteral("AppLanguage");

int readInRange(const IniFile &ini, const QString &key, int fallback, int lowest, int highest)
{
    const int value = ini.readInteger(GlobalSettings::Section, key, fallback);
    return value >= lowest && value <= highest ? value : fallback;
}

} // namespace

GlobalSettings GlobalSettings::read(const IniFile &ini)
{
    const GlobalSettings d;
    GlobalSettings s;
    s.escTimeOutMs = readInRange(ini, EsctTimeOut, d.escTimeOutMs, 0, 600000);
    s.ftpPassive = ini.readBool(Section, FTPPassive, d.ftpPassive);
    s.connectTimeOutSeconds = readInRange(ini, ConnectTimeOut, d.connectTimeOutSeconds, 1, 3600);
    s.stallTimeOutSeconds = readInRange(ini, StallTimeOut, d.stallTimeOutSeconds, 1, 86400);
    return s;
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
    return ini.load() ? readLanguage(ini) : QString();
}
