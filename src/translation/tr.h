#pragma once

// The one lookup for user-visible texts built by code outside widgets. The English text is the
// message id; the translator installed in the application (if any) answers the translation.

#include <QCoreApplication>
#include <QString>

namespace Texts {

inline QString tr(const char *english)
{
    return QCoreApplication::translate("Quorvane", english);
}

} // namespace Texts

// Marks a text for extraction without translating it where it stands.
#define QV_TR_NOOP(text) text
