#include "savedialog.h"

#include <QFileDialog>

namespace SaveDialog {

namespace {

Runner &runner()
{
    static Runner instance;
    return instance;
}

} // namespace

Choice ask(QWidget *parent, const QString &proposed, const QStringList &filters)
{
    if (runner())
        return runner()(parent, proposed, filters);
    QString selected;
    Choice choice;
    choice.file = QFileDialog::getSaveFileName(parent, QString(), proposed,
                                               filters.join(QLatin1String(";;")), &selected);
    choice.filter = qMax(0, int(filters.indexOf(selected)));
    return choice;
}

void setRunner(Runner newRunner)
{
    runner() = std::move(newRunner);
}

} // namespace SaveDialog
