#pragma once
// Device-facing services: the application's version name, the clipboard,
// and sharing text through two social services by opening a web link with
// the system's URL opener.
#include <string>
#include <string_view>

namespace QN
{

struct PluginManager
{
    static constexpr const char* TwitterTweetUrl = "https://twitter.com/intent/tweet?text=";
    static constexpr const char* LineShareTextUrl = "https://line.me/R/msg/text/?";

    // The version name the build carries; asked anew on every call.
    static std::string GetBundleVersion();
    // Puts `text` on the clipboard as plain text.
    static void SetClipBoard(const std::string& text);
    // Opens the tweet-composition page with `text` filled in; `path` is not used.
    // False when no URL opener took the link (headless, no desktop handler).
    static bool PostToTwitter(const std::string& text, const std::string& path);
    // Opens the share-text page with `text`.
    static bool PostTextToLine(const std::string& text);
    // Image sharing has no behaviour.
    static void PostImageToLine(const std::string& path);

    // Percent-encoding of the UTF-8 bytes for a URL: everything but
    // A-Z a-z 0-9 - _ . ~ is written as %XX.
    static std::string EscapeURL(std::string_view text);
    // The links the two share operations open.
    static std::string TwitterLink(std::string_view text);
    static std::string LineLink(std::string_view text);
};

} // namespace QN
