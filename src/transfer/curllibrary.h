#pragma once

// libcurl, loaded when the first FTP upload needs it (SystemLibrary::get<CurlLibrary>()): a
// program that never uploads over FTP does not load it and the many libraries it brings.

#include "common/systemlibrary.h"

#include <curl/curl.h>

struct CurlLibrary
{
    static constexpr const char *FileName = "libcurl.so.4";

    decltype(&::curl_global_init) globalInit = nullptr;
    decltype(&::curl_easy_init) easyInit = nullptr;
    decltype(&::curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&::curl_easy_reset) easyReset = nullptr;
    decltype(&::curl_easy_setopt) easySetopt = nullptr;
    decltype(&::curl_easy_perform) easyPerform = nullptr;
    decltype(&::curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&::curl_easy_strerror) easyStrerror = nullptr;
    decltype(&::curl_version_info) versionInfo = nullptr;

    void resolveAll(SystemLibrary::Resolver &resolve);
    QString initialise() const;
};
