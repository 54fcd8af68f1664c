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

using Runner =
    std::function<Choice(QWidget *parent, const QString &proposed, const QStringList &filters)>;
void setRunner(Runner runner); // an empty runner brings the system's dialog back

} // namespace SaveDialog
