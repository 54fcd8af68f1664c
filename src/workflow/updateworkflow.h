#pragma once

// The update request, shared by the window's Update button and the command line: the checks on
// the chosen file, the port set-up of the send thread, the choice of the update-mode command, the
// prepare-the-printer text and the texts of the results.

#include "transfer/sendtypes.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace Workflow {

// The text that switches a printer into update mode, sent ahead of the firmware file.
inline const QByteArray UpdateModeCommand = QByteArrayLiteral("q17;6914\r\n");

// The extension of a file name: from the last dot of its name on, dot included; empty when the
// name has none. Folders are not part of the name.
QString fileExtension(const QString &fileName);

// The file checks made before anything is sent: the file must exist (a folder does not count)
// and carry the extension of the model and update kind (letter case ignored). Answers the
// message to show when the file is refused.
std::optional<QString> checkFile(int model, int kind, const QString &fileName);

// The update-mode command for a model and update kind, or nothing.
QByteArray commandFor(int model, int kind);

// Raw TCP: the printer's address and TCP port.
void setUpRawTcp(SendProperties &properties, const QString &address, const QString &ipPort);

// The last step before Send(): the command and the file.
void setUpTransfer(SendProperties &properties, int model, int kind, const QString &fileName);

// The prepare-the-printer text for a model and update kind, translated.
QString prepareText(int model, int kind);

// The texts of the result codes 0 to 3, translated; empty for any other code.
QString resultText(int code);

// The state text while the file is sent, translated.
QString transferringText();

// The text of a finished update, translated.
QString updateDoneText();

} // namespace Workflow
