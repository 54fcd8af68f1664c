#pragma once

// The save-file dialog of downloads: the system's, or the answer a test gives.

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace SaveDialog {

struct Choice
{
    QString file;   // empty: cancelled
    int filter = 0; // index of the filter selected
};

// Asks for a file to save, proposed being the name offered and filters the list of filters
// ("Zipped file (*.zip)"); an existing file is confirmed before it is chosen.
Choice ask(QWidget *parent, const QString &proposed, const QStringList &filters);

// When the program added an extension to the chosen name, the dialog asked about another file:
// an existing file of the new name is replaced only when the user says so.
bool mayReplace(QWidget *parent, const QString &chosen, const QString &completed);

using Runner =
    std::function<Choice(QWidget *parent, const QString &proposed, const QStringList &filters)>;
void setRunner(Runner runner); // an empty runner brings the system's dialog back

} // namespace SaveDialog
