#pragma once

// A system library loaded at its first use, so that a program that never needs it does not load
// it (and the libraries it brings) at its start. Api is a struct of function pointers with
//   static constexpr const char *FileName;             // "libcurl.so.4"
//   void resolveAll(SystemLibrary::Resolver &resolve);  // resolve(pointer, "symbol") for each
//   QString initialise() const;                         // after loading; why not, else empty
// The library stays loaded for the rest of the run.

#include <QLibrary>
#include <QString>

namespace SystemLibrary {

class Resolver
{
public:
    explicit Resolver(QLibrary &library)
        : FLibrary(library)
    {}
    template <typename Pointer> void operator()(Pointer &pointer, const char *symbol)
    {
        pointer = reinterpret_cast<Pointer>(FLibrary.resolve(symbol));
        if (!pointer && FError.isEmpty())
            FError = FLibrary.errorString();
    }
    QString error() const { return FError; }

private:
    QLibrary &FLibrary;
    QString FError;
};

// The library's functions, loaded at the first call (from any thread); nullptr when it cannot be
// loaded, and then why in error.
template <typename Api> const Api *get(QString *error = nullptr)
{
    struct Loaded
    {
        Api api;
        QString error; // empty when loaded
    };
    static const Loaded loaded = [] {
        Loaded result;
        // The file's own name: its error then names that file, not another one tried.
        QLibrary library(QString::fromLatin1(Api::FileName));
        if (!library.load()) {
            result.error = library.errorString();
            return result;
        }
        Resolver resolve(library);
        result.api.resolveAll(resolve);
        result.error = resolve.error();
        if (result.error.isEmpty())
            result.error = result.api.initialise();
        return result;
    }();
    if (!loaded.error.isEmpty()) {
        if (error)
            *error = loaded.error;
        return nullptr;
    }
    return &loaded.api;
}

} // namespace SystemLibrary
