#pragma once

// The program's own information page on the maker's web server (BASE/ftp/media/firmware/
// Quorvane.txt): the newest published version, its file, where to download it and its SHA-256.

#include <QString>
#include <QUrl>

class TtavWebFileInfo;

namespace ProgramPage {

// Sets the web component up to read the program's page on server: its entries, the running
// version, the page's address and the wait text.
void configure(TtavWebFileInfo &web, const QUrl &server);

// "Checking for a newer version of Quorvane", in the language in use.
QString waitText();

} // namespace ProgramPage
