#include "engine/json/JsonUtility.h"

namespace Engine::JsonUtility
{

Json Parse(std::string_view text)
{
    std::size_t end = text.size();
    while (end > 0 && (text[end - 1] == '\0' || text[end - 1] == ' ' || text[end - 1] == '\n' ||
                       text[end - 1] == '\r' || text[end - 1] == '\t'))
        --end;
    text = text.substr(0, end);
    if (text.empty())
        throw JsonError({}, "empty JSON text");
    try
    {
        return Json::parse(text);
    }
    catch (const Json::out_of_range&)
    {
        throw JsonError({}, "malformed JSON: a number is out of range");
    }
    catch (const Json::exception& e)
    {
        // The library's message carries the line, column and byte position.
        std::string message = e.what();
        if (auto at = message.find("parse error"); at != std::string::npos)
            message = message.substr(at);
        throw JsonError({}, "malformed JSON: " + message);
    }
}

Json ParseObject(std::string_view text)
{
    Json json = Parse(text);
    if (!json.is_object())
        throw JsonError({}, "expected a JSON object, got " + JsonReadVisitor::TypeName(json));
    return json;
}

std::string Dump(const Json& json, bool prettyPrint)
{
    return json.dump(prettyPrint ? 2 : -1, ' ', false, Json::error_handler_t::replace);
}

} // namespace Engine::JsonUtility
