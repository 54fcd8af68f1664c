#pragma once

// The one way the program shows message boxes. Error boxes have one OK button; confirmations
// an information icon with OK and Cancel. Tests switch on the answering mode: boxes are then
// recorded and answered without being shown.

#include <QList>
#include <QMessageBox>
#include <QString>

namespace MessageBox {

enum class Kind
{
    Error,
    Information,
    Confirmation,
    Question
};

struct Record
{
    Kind kind;
    QString text; // as the program passed it, \r\n included
};

// An error box with one OK button.
void error(QWidget *parent, const QString &text);
// An information box with one OK button.
void information(QWidget *parent, const QString &text);
// An information box with OK and Cancel; true when OK was pressed.
bool confirm(QWidget *parent, const QString &text);
// An information box with Yes and No; true when Yes was pressed.
bool ask(QWidget *parent, const QString &text);

// Test support: boxes are recorded and not shown; confirm() and ask() answer the queued answers
// in order (OK or Yes when none is queued).
void setAnswering(bool on);
void queueConfirmAnswer(bool ok);
QList<Record> takeRecords();
QList<Record> records();

} // namespace MessageBox
