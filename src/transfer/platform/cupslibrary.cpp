#include "cupslibrary.h"

#include <QLibrary>

#include <type_traits>

namespace {

struct Loaded
{
    CupsLibrary functions;
    QString error; // empty when loaded
};

Loaded load()
{
    Loaded loaded;
    QLibrary library(QStringLiteral("cups"), 2);
    if (!library.load()) {
        loaded.error = library.errorString();
        return loaded;
    }
    const auto resolve = [&](auto &pointer, const char *name) {
        pointer =
            reinterpret_cast<std::remove_reference_t<decltype(pointer)>>(library.resolve(name));
        if (!pointer && loaded.error.isEmpty())
            loaded.error = library.errorString();
    };
#define QUORVANE_CUPS_RESOLVE(name) resolve(loaded.functions.name, #name);
    QUORVANE_CUPS_FUNCTIONS(QUORVANE_CUPS_RESOLVE)
#undef QUORVANE_CUPS_RESOLVE
    // The library stays loaded for the rest of the run.
    return loaded;
}

} // namespace

const CupsLibrary *CupsLibrary::get(QString *error)
{
    static const Loaded loaded = load(); // once, whichever thread comes first
    if (!loaded.error.isEmpty()) {
        if (error)
            *error = loaded.error;
        return nullptr;
    }
    return &loaded.functions;
}
