#include "toolkit/CurlGlobal.h"

#include <curl/curl.h>

#include <mutex>

void InitCurlOnce()
{
    // Never undone: handles may live until the process ends.
    static std::once_flag initialised;
    std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}
