#include "curllibrary.h"

#include "translation/tr.h"

#include <QLibrary>

namespace {

struct Loaded
{
    CurlLibrary functions;
    QString error; // empty when loaded
};

Loaded load()
{
    Loaded loaded;
    QLibrary library(QStringLiteral("curl"), 4);
    if (!library.load()) {
        loaded.error = library.errorString();
        return loaded;
    }
    CurlLibrary &f = loaded.functions;
    const auto resolve = [&](auto &pointer, const char *name) {
        pointer =
            reinterpret_cast<std::remove_reference_t<decltype(pointer)>>(library.resolve(name));
        if (!pointer && loaded.error.isEmpty())
            loaded.error = library.errorString();
    };
    resolve(f.globalInit, "curl_global_init");
    resolve(f.easyInit, "curl_easy_init");
    resolve(f.easyCleanup, "curl_easy_cleanup");
    resolve(f.easyReset, "curl_easy_reset");
    resolve(f.easySetopt, "curl_easy_setopt");
    resolve(f.easyPerform, "curl_easy_perform");
    resolve(f.easyGetinfo, "curl_easy_getinfo");
    resolve(f.easyStrerror, "curl_easy_strerror");
    if (loaded.error.isEmpty() && f.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        loaded.error = Texts::tr("the FTP library could not be initialised");
    // The library stays loaded for the rest of the run.
    return loaded;
}

} // namespace

const CurlLibrary *CurlLibrary::get(QString *error)
{
    static const Loaded loaded = load(); // once, whichever thread comes first
    if (!loaded.error.isEmpty()) {
        if (error)
            *error = loaded.error;
        return nullptr;
    }
    return &loaded.functions;
}
