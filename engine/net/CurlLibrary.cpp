/*
 * Maps libcurl at run time, looks up the functions the transport uses by name and hands them out
 * as one table. Curl() runs Load() under a once flag; Load() opens the library, fills the table
 * through Bind() and runs curl's global initialisation before anyone sees it. A failure at any
 * step throws, so callers get a complete table or an exception.
 */
#include "engine/net/CurlLibrary.h"

#include <dlfcn.h>

#include <mutex>
#include <stdexcept>
#include <string>

namespace Engine::Net
{
namespace
{

constexpr const char* LibraryFile = "libcurl.so.4";

std::string LoadError(const std::string& what)
{
    return what + ": network requests need libcurl (install libcurl4)";
}

// The pointer type comes from the table's field, so the field and the name passed with it must
// belong to the same function; nothing checks the signature.
template <typename F> void Bind(void* library, F& function, const char* name)
{
    void* symbol = dlsym(library, name);
    if (symbol == nullptr)
        throw std::runtime_error(
            LoadError(std::string(LibraryFile) + " has no " + name + " (too old a libcurl)"));
    function = reinterpret_cast<F>(symbol);
}

CurlLibrary Load()
{
    // Kept for the rest of the run: transfers may be in flight at exit.
    void* library = dlopen(LibraryFile, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
    {
        // Read once into a variable, because dlerror() clears its message when called and may
        // return null.
        const char* why = dlerror();
        throw std::runtime_error(LoadError(std::string("cannot load ") + LibraryFile + " (" +
                                           (why ? why : "unknown error") + ")"));
    }
    CurlLibrary c{};
    Bind(library, c.GlobalInit, "curl_global_init");
    Bind(library, c.EasyInit, "curl_easy_init");
    Bind(library, c.EasySetopt, "curl_easy_setopt");
    Bind(library, c.EasyGetinfo, "curl_easy_getinfo");
    Bind(library, c.EasyPerform, "curl_easy_perform");
    Bind(library, c.EasyCleanup, "curl_easy_cleanup");
    Bind(library, c.EasyStrerror, "curl_easy_strerror");
    Bind(library, c.MultiInit, "curl_multi_init");
    Bind(library, c.MultiAddHandle, "curl_multi_add_handle");
    Bind(library, c.MultiRemoveHandle, "curl_multi_remove_handle");
    Bind(library, c.MultiPerform, "curl_multi_perform");
    Bind(library, c.MultiInfoRead, "curl_multi_info_read");
    Bind(library, c.MultiPoll, "curl_multi_poll");
    Bind(library, c.MultiCleanup, "curl_multi_cleanup");
    Bind(library, c.MultiStrerror, "curl_multi_strerror");
    Bind(library, c.SlistAppend, "curl_slist_append");
    Bind(library, c.SlistFreeAll, "curl_slist_free_all");
    Bind(library, c.Url, "curl_url");
    Bind(library, c.UrlSet, "curl_url_set");
    Bind(library, c.UrlGet, "curl_url_get");
    Bind(library, c.UrlCleanup, "curl_url_cleanup");
    Bind(library, c.Free, "curl_free");
    // Must come after all Bind calls, as it goes through the table, and before any other curl
    // function is used.
    if (c.GlobalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        throw std::runtime_error("libcurl could not be initialised");
    return c;
}

} // namespace

const CurlLibrary& Curl()
{
    // A failed load throws out of call_once, so the next call tries again.
    static CurlLibrary library;
    static std::once_flag once;
    // The table is assigned only when Load() returns, so a half-filled one is never stored.
    std::call_once(once, [] { library = Load(); });
    return library;
}

} // namespace Engine::Net
