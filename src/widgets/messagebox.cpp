/*
 * Shows every message box through run(). In normal mode, run() builds a modal QMessageBox with a
 * translated title and buttons and a plain-text body, and returns the pressed button. In answering
 * mode, it records the box and returns a scripted button instead. The public wrappers turn that
 * button into nothing or a bool. All answering state lives in one function-local static shared by
 * run, setAnswering, queueConfirmAnswer, records and takeRecords.
 */
#include "messagebox.h"

#include "translation/tr.h"

#include <QAbstractButton>
#include <QApplication>

namespace MessageBox {

namespace {

struct AnsweringState
{
    bool on = false;
    QList<bool> answers;
    QList<Record> records;
};

// Created on first call, so any function here can reach the state without depending on static
// initialisation order.
AnsweringState &answering()
{
    static AnsweringState state;
    return state;
}

QMessageBox::StandardButton run(QWidget *parent, Kind kind, const QString &text)
{
    AnsweringState &state = answering();
    if (state.on) {
        state.records.append({kind, text});
        // Error and information boxes offer only OK, so they consume no queued answer.
        if (kind != Kind::Confirmation && kind != Kind::Question)
            return QMessageBox::Ok;
        // An empty queue counts as OK or Yes; otherwise the oldest queued answer is taken, so
        // answers go to the asking boxes in the order they appear.
        const bool ok = state.answers.isEmpty() || state.answers.takeFirst();
        if (kind == Kind::Question)
            return ok ? QMessageBox::Yes : QMessageBox::No;
        return ok ? QMessageBox::Ok : QMessageBox::Cancel;
    }
    if (kind == Kind::Question) {
        QMessageBox box(QMessageBox::Information, Texts::tr("Quorvane"), Texts::forDisplay(text),
                        QMessageBox::Yes | QMessageBox::No, parent);
        box.setObjectName(QStringLiteral("MessageBox"));
        box.setTextFormat(Qt::PlainText);
        box.button(QMessageBox::Yes)->setText(Texts::tr("&Yes"));
        box.button(QMessageBox::No)->setText(Texts::tr("&No"));
        box.setDefaultButton(QMessageBox::Yes);
        return QMessageBox::StandardButton(box.exec());
    }
    QMessageBox box(kind == Kind::Error ? QMessageBox::Critical : QMessageBox::Information,
                    Texts::tr("Quorvane"), Texts::forDisplay(text),
                    kind == Kind::Confirmation ? QMessageBox::Ok | QMessageBox::Cancel
                                               : QMessageBox::Ok,
                    parent);
    box.setObjectName(QStringLiteral("MessageBox"));
    box.setTextFormat(Qt::PlainText); // texts from outside are shown as they are
    // The buttons in the program's language, like every other text.
    box.button(QMessageBox::Ok)->setText(Texts::tr("&OK"));
    if (QAbstractButton *cancel = box.button(QMessageBox::Cancel))
        cancel->setText(Texts::tr("&Cancel"));
    box.setDefaultButton(QMessageBox::Ok);
    return QMessageBox::StandardButton(box.exec());
}

} // namespace

void error(QWidget *parent, const QString &text)
{
    run(parent, Kind::Error, text);
}

void information(QWidget *parent, const QString &text)
{
    run(parent, Kind::Information, text);
}

bool confirm(QWidget *parent, const QString &text)
{
    return run(parent, Kind::Confirmation, text) == QMessageBox::Ok;
}

bool ask(QWidget *parent, const QString &text)
{
    return run(parent, Kind::Question, text) == QMessageBox::Yes;
}

void setAnswering(bool on)
{
    // The state is reset before the flag is set, so switching the mode on or off also drops queued
    // answers and records from earlier use.
    answering() = AnsweringState{};
    answering().on = on;
}

void queueConfirmAnswer(bool ok)
{
    answering().answers.append(ok);
}

QList<Record> records()
{
    return answering().records;
}

QList<Record> takeRecords()
{
    // Leaves the list empty, so a later call returns only the boxes recorded since.
    return std::exchange(answering().records, {});
}

} // namespace MessageBox
