#pragma once
// libcurl, loaded when the first transfer or address needs it instead of with
// the program: a run that never goes online does not map it, nor the dozens
// of libraries it brings (TLS, Kerberos, LDAP, SSH), at start-up.
#include <curl/curl.h>

namespace Engine::Net
{

// The functions the desktop transport calls.
struct CurlLibrary
{
    decltype(&curl_global_init) GlobalInit;
    decltype(&curl_easy_init) EasyInit;
    decltype(&curl_easy_setopt) EasySetopt;
    decltype(&curl_easy_getinfo) EasyGetinfo;
    decltype(&curl_easy_perform) EasyPerform;
    decltype(&curl_easy_cleanup) EasyCleanup;
    decltype(&curl_easy_strerror) EasyStrerror;
    decltype(&curl_multi_init) MultiInit;
    decltype(&curl_multi_add_handle) MultiAddHandle;
    decltype(&curl_multi_remove_handle) MultiRemoveHandle;
    decltype(&curl_multi_perform) MultiPerform;
    decltype(&curl_multi_info_read) MultiInfoRead;
    decltype(&curl_multi_poll) MultiPoll;
    decltype(&curl_multi_cleanup) MultiCleanup;
    decltype(&curl_multi_strerror) MultiStrerror;
    decltype(&curl_slist_append) SlistAppend;
    decltype(&curl_slist_free_all) SlistFreeAll;
    decltype(&curl_url) Url;
    decltype(&curl_url_set) UrlSet;
    decltype(&curl_url_get) UrlGet;
    decltype(&curl_url_cleanup) UrlCleanup;
    decltype(&curl_free) Free;
};

// Loaded and initialised once, on the first call (from any thread); throws
// std::runtime_error naming the library and what to install when it cannot be.
const CurlLibrary& Curl();

} // namespace Engine::Net
