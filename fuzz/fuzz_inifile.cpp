// The settings file: read with its checks, its values taken as the program takes them, written
// back and read again. What was read must come back the same, and what was written must be a
// settings file again.

#include "settings/globalsettings.h"
#include "settings/inifile.h"
#include "settings/mainformsettings.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    IniFile ini;
    if (!ini.loadText(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size))))
        return 0;
    const GlobalSettings global = GlobalSettings::read(ini);
    (void)GlobalSettings::readLanguage(ini);
    MainFormSettings form;
    form.read(ini);
    // As the window does at its close.
    form.write(ini);
    GlobalSettings::writeLanguage(ini, QStringLiteral("de_DE"));

    IniFile again;
    if (!again.loadText(ini.text()))
        std::abort();
    MainFormSettings formAgain;
    formAgain.read(again);
    if (!(GlobalSettings::read(again) == global) || !(formAgain == form) ||
        GlobalSettings::readLanguage(again) != QStringLiteral("de_DE"))
        std::abort();
    return 0;
}
