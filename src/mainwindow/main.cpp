// The program entry of the window.

#include "settings/globalsettings.h"
#include "settings/settingspath.h"
#include "tfmainform.h"
#include "translation/language.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    // The language is chosen before any window exists.
    Language::setCurrentLanguage(
        Language::startupLanguage(GlobalSettings::readLanguageFrom(SettingsPath::fileName())));

    QApplication app(argc, argv);
    Q_INIT_RESOURCE(resources);
    QApplication::setApplicationName(QString::fromLatin1(SettingsPath::AppName));
    // The program's icon in every title bar and task bar entry, and the desktop entry that
    // belongs to its windows.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/desktop/org.quorvane.Quorvane.png")));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.quorvane.Quorvane"));
    // No application display name: the window system would append it to every title, and each
    // window's title is exactly its caption.
    TFMainForm window(QApplication::arguments().mid(1));
    window.show();
    return QApplication::exec();
}
