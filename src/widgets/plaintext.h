#pragma once

// Texts from outside (a server's reason phrase, a page's entries, a printer's reply) are shown
// as they are: never read as HTML, so "<b>" stays "<b>" and a link in them is no link.

#include <QLabel>
#include <QString>

namespace PlainText {

// A tooltip that shows text as it is (tooltips read anything that looks like HTML as HTML).
inline QString toolTip(const QString &text)
{
    return text.isEmpty()
               ? QString()
               : QStringLiteral("<p style='white-space:pre'>%1</p>").arg(text.toHtmlEscaped());
}

// A label that shows its text as it is.
inline QLabel *label(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace PlainText
