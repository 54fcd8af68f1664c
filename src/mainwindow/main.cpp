// The program entry of the window.

#include "settings/settingspath.h"
#include "tfmainform.h"
#include "translation/language.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // The language is chosen before any window exists.
    Language::setCurrentLanguage(Language::startupLanguage(SettingsPath::fileName()));

    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(SettingsPath::AppName));
    // No application display name: the window system would append it to every title, and each
    // window's title is exactly its caption.
    TFMainForm window(QApplication::arguments().mid(1));
    window.show();
    return QApplication::exec();
}
