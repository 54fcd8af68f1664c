/*
 * Describes the CUPS client library to SystemLibrary as a set of function pointers, one per name
 * in the QUORVANE_CUPS_FUNCTIONS list. That one list drives both the member declarations here and
 * the lookups in resolveAll, so a name added to it gets a pointer and its resolution together and
 * the two cannot drift apart. Each pointer takes its type from the declaration in cups/cups.h, so
 * a call through it is checked against the real signature. The header is still needed at build
 * time for those types, while the library itself is opened only at run time.
 */
#pragma once

// The CUPS client library, loaded when the spooler is first asked something
// (SystemLibrary::get<CupsLibrary>()): a program that never looks at the spooler does not load it
// and the many libraries it brings.

#include "common/systemlibrary.h"

#include <cups/cups.h>

// The functions the spooler uses, each a member of the same name.
#define QUORVANE_CUPS_FUNCTIONS(X)                                                                 \
    X(cupsAddOption)                                                                               \
    X(cupsCancelJob2)                                                                              \
    X(cupsCreateJob)                                                                               \
    X(cupsDoRequest)                                                                               \
    X(cupsEncryption)                                                                              \
    X(cupsFinishDocument)                                                                          \
    X(cupsFreeOptions)                                                                             \
    X(cupsLastError)                                                                               \
    X(cupsLastErrorString)                                                                         \
    X(cupsServer)                                                                                  \
    X(cupsStartDocument)                                                                           \
    X(cupsUser)                                                                                    \
    X(cupsWriteRequestData)                                                                        \
    X(httpAssembleURIf)                                                                            \
    X(httpClose)                                                                                   \
    X(httpConnect2)                                                                                \
    X(httpError)                                                                                   \
    X(ippAddInteger)                                                                               \
    X(ippAddString)                                                                                \
    X(ippAddStrings)                                                                               \
    X(ippDelete)                                                                                   \
    X(ippFindAttribute)                                                                            \
    X(ippFirstAttribute)                                                                           \
    X(ippGetBoolean)                                                                               \
    X(ippGetCount)                                                                                 \
    X(ippGetGroupTag)                                                                              \
    X(ippGetInteger)                                                                               \
    X(ippGetName)                                                                                  \
    X(ippGetString)                                                                                \
    X(ippNewRequest)                                                                               \
    X(ippNextAttribute)                                                                            \
    X(ippPort)

struct CupsLibrary
{
    // The shared object to open, named with its major version so that the runtime library itself
    // is loaded, and not the unversioned name a development install provides.
    static constexpr const char *FileName = "libcups.so.2";

// For example cupsCreateJob becomes a member of type decltype(&::cupsCreateJob), null until
// resolveAll sets it. The macro is undefined right after its use, so the name does not leak into
// files that include this header.
#define QUORVANE_CUPS_POINTER(name) decltype(&::name) name = nullptr;
    QUORVANE_CUPS_FUNCTIONS(QUORVANE_CUPS_POINTER)
#undef QUORVANE_CUPS_POINTER

    void resolveAll(SystemLibrary::Resolver &resolve);
    // No setup beyond resolving the functions: the library needs no call of its own before use.
    QString initialise() const
    {
        return {};
    }
};
