/*
 * Keeps at most one application-wide wait cursor override: one flag shared by set, restore and
 * isSet makes repeated calls push or pop it only once.
 */
#include "busycursor.h"

#include <QApplication>
#include <QCursor>

namespace BusyCursor {

namespace {
bool g_set = false; // user-interface thread only
}

void set()
{
    if (!g_set) {
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        g_set = true;
    }
}

void restore()
{
    if (g_set) {
        QApplication::restoreOverrideCursor();
        g_set = false;
    }
}

bool isSet()
{
    return g_set;
}

} // namespace BusyCursor
