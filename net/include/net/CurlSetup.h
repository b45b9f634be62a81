// libcurl's process-wide set-up and the options every easy handle of the setup starts from.
#pragma once

#include <curl/curl.h>

// libcurl's process-wide set-up, once; every user of libcurl calls it before its first handle.
void EnsureCurlGlobalInit();

// The common options of a handle: only http and https, for the first request and for redirects; peer
// and host verified, against caFile when one is given, else the machine's roots (the system's store and
// the roots the trust store keeps, built once per process); TLS sessions and resolved names shared
// with the process's other handles. Set again after curl_easy_reset. Returns the result of switching
// verification on, which fails for a missing handle.
CURLcode PrepareCurlHandle(CURL* curl, const char* caFile = nullptr);
