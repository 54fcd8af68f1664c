#pragma once

// The serial and parallel ports this computer has, for the port dialogs and "quorvane-cli
// ports". Each system lists them its own way (platform/systemports_*.cpp); tests put a lister
// of their own in its place.

#include <QString>
#include <QStringList>

#include <functional>

namespace SystemPorts {

enum class Kind
{
    Serial,
    Parallel
};

// The port names of a kind, in the order the system gives them. False when the system's list
// could not be read (the list then stays empty).
bool ListSystemPorts(Kind kind, QStringList &list);

// The port a dialog starts from before the user chose one ("/dev/ttyS0", "/dev/lp0").
QString defaultPort(Kind kind);

// Test support: the lister and the default ports used instead of the system's, so that a test
// never writes to a real port; an empty function restores the system's.
using Lister = std::function<bool(Kind kind, QStringList &list)>;
void setLister(Lister lister, const QString &serialDefault = QString(),
               const QString &parallelDefault = QString());

// The system's own lister and default ports (platform/systemports_*.cpp).
bool listPlatformPorts(Kind kind, QStringList &list);
QString platformDefaultPort(Kind kind);

} // namespace SystemPorts
