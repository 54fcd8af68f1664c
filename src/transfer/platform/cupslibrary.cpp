/*
 * Fills each member that QUORVANE_CUPS_FUNCTIONS lists by looking up its own name.
 */
#include "cupslibrary.h"

void CupsLibrary::resolveAll(SystemLibrary::Resolver &resolve)
{
#define QUORVANE_CUPS_RESOLVE(name) resolve(name, #name);
    QUORVANE_CUPS_FUNCTIONS(QUORVANE_CUPS_RESOLVE)
#undef QUORVANE_CUPS_RESOLVE
}
