#pragma once

// A file name field with a browse button that opens a file-open dialog with one filter. The name
// is kept as typed or chosen (never put in quotes); the tag holds a number for the owner.

#include <QWidget>

#include <functional>

class QLineEdit;
class QToolButton;

class FileNameEdit : public QWidget
{
    Q_OBJECT

public:
    // Runs the file dialog: parent, title, filter, start folder; answers the chosen file or an
    // empty string. Tests replace it.
    using DialogRunner =
        std::function<QString(QWidget *, const QString &, const QString &, const QString &)>;
    static void setDialogRunner(DialogRunner runner);

    explicit FileNameEdit(QWidget *parent = nullptr);

    QString fileName() const;
    void setFileName(const QString &name);
    int tag() const { return FTag; }
    void setTag(int tag) { FTag = tag; }
    void setFilter(const QString &filter) { FFilter = filter; }
    QString filter() const { return FFilter; }
    void setDialogTitle(const QString &title) { FTitle = title; }
    QLineEdit *lineEdit() const { return FEdit; }
    QToolButton *browseButton() const { return FBrowse; }

    // Opens the dialog as the browse button does.
    void browse();

signals:
    void beforeDialog();
    void fileAccepted(const QString &fileName);
    void textChanged(const QString &text);

private:
    QLineEdit *FEdit = nullptr;
    QToolButton *FBrowse = nullptr;
    QString FFilter;
    QString FTitle;
    int FTag = 0;
};
