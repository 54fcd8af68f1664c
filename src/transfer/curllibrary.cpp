#include "curllibrary.h"

#include "translation/tr.h"

void CurlLibrary::resolveAll(SystemLibrary::Resolver &resolve)
{
    resolve(globalInit, "curl_global_init");
    resolve(easyInit, "curl_easy_init");
    resolve(easyCleanup, "curl_easy_cleanup");
    resolve(easyReset, "curl_easy_reset");
    resolve(easySetopt, "curl_easy_setopt");
    resolve(easyPerform, "curl_easy_perform");
    resolve(easyGetinfo, "curl_easy_getinfo");
    resolve(easyStrerror, "curl_easy_strerror");
    resolve(versionInfo, "curl_version_info");
}

QString CurlLibrary::initialise() const
{
    // The options the upload sets (the protocol list as text) came with 7.85; an older library
    // would ignore them. From 7.84 on the set-up is also safe beside other threads.
    constexpr unsigned int Needed = 0x075500;
    const curl_version_info_data *version = versionInfo(CURLVERSION_NOW);
    if (!version || version->version_num < Needed)
        return Texts::tr("libcurl %1 is too old: 7.85 or later is needed")
            .arg(QString::fromLatin1(version ? version->version : "?"));
    return globalInit(CURL_GLOBAL_DEFAULT) == CURLE_OK
               ? QString()
               : Texts::tr("the FTP library could not be initialised");
}
