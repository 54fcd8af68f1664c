#pragma once

// libcurl, loaded when the first FTP upload needs it: a program that never uploads over FTP (the
// window until then, `quorvane-cli models`) does not load it and the many libraries it brings.

#include <QString>

#include <curl/curl.h>

struct CurlLibrary
{
    decltype(&::curl_global_init) globalInit = nullptr;
    decltype(&::curl_easy_init) easyInit = nullptr;
    decltype(&::curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&::curl_easy_reset) easyReset = nullptr;
    decltype(&::curl_easy_setopt) easySetopt = nullptr;
    decltype(&::curl_easy_perform) easyPerform = nullptr;
    decltype(&::curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&::curl_easy_strerror) easyStrerror = nullptr;

    // The library, loaded and initialised at the first call (from any thread); nullptr when it
    // cannot be loaded, and then why in error.
    static const CurlLibrary *get(QString *error = nullptr);
};
