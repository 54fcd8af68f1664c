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
}

QString CurlLibrary::initialise() const
{
    // Safe beside other threads since libcurl 7.84, which the package requires.
    return globalInit(CURL_GLOBAL_DEFAULT) == CURLE_OK
               ? QString()
               : Texts::tr("the FTP library could not be initialised");
}
