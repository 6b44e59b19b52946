/*
 * Passes version, clipboard and link requests on to `Engine::Application`; the share functions
 * first build their link from a fixed prefix and the escaped text.
 */
#include "qn/devtools/device/PluginManager.h"

#include "engine/app/Application.h"

namespace QN
{

std::string PluginManager::GetBundleVersion()
{
    return Engine::Application::Version();
}

void PluginManager::SetClipBoard(const std::string& text)
{
    Engine::Application::SetClipboard(text);
}

std::string PluginManager::EscapeURL(std::string_view text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string escaped;
    // Each byte becomes at most three characters, so the string does not have to grow in the loop.
    escaped.reserve(text.size() * 3);
    for (const char ch : text)
    {
        // Plain char may be signed; a byte from 0x80 up could then give a negative index into
        // `hex`.
        const auto c = static_cast<unsigned char>(ch);
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '_' || c == '.' || c == '~';
        if (unreserved)
        {
            escaped += ch;
            continue;
        }
        escaped += '%';
        // High half first: a space, 0x20, becomes "%20", and the two UTF-8 bytes of "é" become
        // "%C3%A9".
        escaped += hex[c >> 4];
        escaped += hex[c & 0x0F];
    }
    return escaped;
}

std::string PluginManager::TwitterLink(std::string_view text)
{
    // Escaping keeps characters such as "&" and "#" in the text from ending the query value early.
    return TwitterTweetUrl + EscapeURL(text);
}

std::string PluginManager::LineLink(std::string_view text)
{
    return LineShareTextUrl + EscapeURL(text);
}

bool PluginManager::PostToTwitter(const std::string& text, const std::string&)
{
    return Engine::Application::OpenURL(TwitterLink(text));
}

bool PluginManager::PostTextToLine(const std::string& text)
{
    return Engine::Application::OpenURL(LineLink(text));
}

void PluginManager::PostImageToLine(const std::string&) {}

} // namespace QN
