/*
 * Offers the save dialog through a replaceable runner: ask uses the runner set by setRunner when
 * one is set, and the system dialog otherwise. mayReplace confirms overwriting a file whose name
 * the caller completed after the dialog closed.
 */
#include "savedialog.h"

#include "translation/tr.h"
#include "widgets/messagebox.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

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
    // indexOf gives -1 when the selected filter is not in the list, for example when nothing was
    // selected; qMax turns that into 0.
    choice.filter = qMax(0, int(filters.indexOf(selected)));
    return choice;
}

bool mayReplace(QWidget *parent, const QString &chosen, const QString &completed)
{
    if (completed == chosen || !(QFileInfo::exists(completed) || QFileInfo(completed).isSymLink()))
        return true;
    return MessageBox::ask(parent, Texts::tr("%1 already exists.\r\nDo you want to replace it?")
                                       .arg(QDir::toNativeSeparators(completed)));
}

void setRunner(Runner newRunner)
{
    runner() = std::move(newRunner);
}

} // namespace SaveDialog
