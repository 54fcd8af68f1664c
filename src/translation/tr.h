#pragma once

// The one lookup for user-visible texts built by code outside widgets, on any thread. The English
// text is the message id; widgets' tr() answers from the same catalogue.

#include "translation.h"

#include <QString>

namespace Texts {

inline QString tr(const char *english)
{
    return Translation::lookup(english);
}

// The program's texts write a line break as \r\n (as their message ids do); on screen and on a
// terminal it is one line break.
inline QString forDisplay(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text;
}

} // namespace Texts

// Marks a text for extraction without translating it where it stands.
#define QV_TR_NOOP(text) text
