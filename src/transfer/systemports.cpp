/*
 * Sends each port query either to the platform's own functions or, once setLister has stored a
 * non-empty lister, to that lister and the default ports stored with it, all held in one
 * function-local static.
 */
#include "systemports.h"

namespace SystemPorts {

namespace {
struct Replacement
{
    Lister lister;
    QString serialDefault;
    QString parallelDefault;
};

Replacement &replacement()
{
    static Replacement r;
    return r;
}
} // namespace

bool ListSystemPorts(Kind kind, QStringList &list)
{
    // Cleared first, so a lister that fails leaves the list empty.
    list.clear();
    return replacement().lister ? replacement().lister(kind, list) : listPlatformPorts(kind, list);
}

QString defaultPort(Kind kind)
{
    if (!replacement().lister)
        return platformDefaultPort(kind);
    return kind == Kind::Serial ? replacement().serialDefault : replacement().parallelDefault;
}

void setLister(Lister lister, const QString &serialDefault, const QString &parallelDefault)
{
    replacement() = Replacement{std::move(lister), serialDefault, parallelDefault};
}

} // namespace SystemPorts
