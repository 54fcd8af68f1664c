/*
 * Builds a file name field from a line edit and a browse button, where the button runs an
 * open-file dialog that can be replaced. The dialog runner is a single function-local static
 * shared by every FileNameEdit, so setDialogRunner changes it for all instances at once. browse()
 * emits beforeDialog first, so an owner can set the filter before the dialog reads it. It then
 * stores any chosen name in the field and emits fileAccepted.
 */
#include "filenameedit.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace {

FileNameEdit::DialogRunner &dialogRunner()
{
    // The default runner passes its arguments on to QFileDialog, swapping filter and folder into
    // the order that call expects.
    static FileNameEdit::DialogRunner runner = [](QWidget *parent, const QString &title,
                                                  const QString &filter, const QString &folder) {
        return QFileDialog::getOpenFileName(parent, title, folder, filter);
    };
    return runner;
}

} // namespace

void FileNameEdit::setDialogRunner(DialogRunner runner)
{
    dialogRunner() = std::move(runner);
}

FileNameEdit::FileNameEdit(QWidget *parent)
    : QWidget(parent)
{
    FEdit = new QLineEdit(this);
    FEdit->setObjectName(QStringLiteral("FileNameText"));
    FBrowse = new QToolButton(this);
    FBrowse->setObjectName(QStringLiteral("BrowseButton"));
    FBrowse->setText(QStringLiteral("..."));
    FBrowse->setFocusPolicy(Qt::StrongFocus);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(FEdit, 1);
    layout->addWidget(FBrowse);
    setFocusProxy(FEdit);
    connect(FBrowse, &QToolButton::clicked, this, &FileNameEdit::browse);
    connect(FEdit, &QLineEdit::textChanged, this, &FileNameEdit::textChanged);
}

QString FileNameEdit::fileName() const
{
    return FEdit->text();
}

void FileNameEdit::setFileName(const QString &name)
{
    FEdit->setText(name);
}

void FileNameEdit::browse()
{
    emit beforeDialog();
    const QString current = fileName();
    // An empty field starts the dialog with no folder. Otherwise it starts in the folder of the
    // typed name, so "/data/a.bin" starts in "/data".
    const QString folder = current.isEmpty() ? QString() : QFileInfo(current).absolutePath();
    const QString chosen = dialogRunner()(window(), FTitle, FFilter, folder);
    // A cancelled dialog answers an empty string, and the field stays as it was with no
    // fileAccepted.
    if (chosen.isEmpty())
        return;
    setFileName(chosen);
    emit fileAccepted(chosen);
}
