#pragma once

// Section "Global" of the settings file: the values that are not a window's, read in one place
// and checked as typed input would be (a value out of range gives the default).

#include "inifile.h"

#include <QString>
#include <QUrl>

#include <optional>

struct GlobalSettings
{
    static inline const QString Section = QStringLiteral("Global");

    int escTimeOutMs = 1000;        // "EsctTimeOut": pause between ESC t and the command on TCP
    bool ftpPassive = true;         // "FTPPassive": passive FTP data connections
    int connectTimeOutSeconds = 10; // "ConnectTimeOut": giving up on a TCP connection attempt
    int stallTimeOutSeconds = 60;   // "StallTimeOut": giving up when a printer takes no data
    int ftpPort = 21;               // "FTPPort": the control port of the printers' FTP servers
    // The web server's: the most time an information page may take to arrive whole
    // ("PageTimeOut"), and the longest a download may go without data ("DownloadStallTimeOut").
    int pageTimeOutSeconds = 30;
    int downloadStallTimeOutSeconds = 60;
    // The default passwords of the printers' FTP accounts, for firmware and for PPP updates
    // ("FTPPasswordFirmware", "FTPPasswordPPP"). Never shown, logged or written back.
    QString ftpPasswordFirmware = QStringLiteral("quoll");
    QString ftpPasswordPpp = QStringLiteral("tulse");
    // The maker's web sites, opened from the About window ("WebSite", "WebSiteFrench"): http or
    // https addresses only.
    QUrl webSite = QUrl(QStringLiteral("https://www.tav-technologies.example"));
    QUrl webSiteFrench = QUrl(QStringLiteral("https://fr.tav-technologies.example"));
    // The maker's web server of the firmware lists and the update check ("WebServer"): its base
    // address, http or https.
    QUrl webServer = QUrl(QStringLiteral("https://www.tav-technologies.example"));

    static constexpr int MaxEscTimeOutMs = 600000;
    static constexpr int MaxConnectTimeOutSeconds = 3600;
    static constexpr int MaxStallTimeOutSeconds = 86400;
    static constexpr int MaxPageTimeOutSeconds = 3600;
    static constexpr int MaxPort = 65535;

    bool operator==(const GlobalSettings &) const = default;

    static GlobalSettings read(const IniFile &ini);
    // Why a value typed for a key of this section is not taken (an unknown key, a value out of
    // range), or nothing when it is fine.
    static std::optional<QString> check(const QString &key, const QString &value);

    // The maker's page for the user's language (a code such as "de_DE" or "zh_TW").
    QUrl sitePage(const QString &languageCode) const;

    // "AppLanguage": the language in use, written by the window when it closes.
    static QString readLanguage(const IniFile &ini);
    static void writeLanguage(IniFile &ini, const QString &code);
    // The same from a file, without keeping a store (the start-up reads it before any window).
    static QString readLanguageFrom(const QString &fileName);
};
