/*
 * Turns text into a JSON document and back. Parse() trims the end of the text, runs CheckNesting()
 * and only then hands it to the library, whose exceptions it turns into JsonError; ParseObject()
 * adds the demand for an object at the top.
 */
#include "engine/json/JsonUtility.h"

namespace Engine::JsonUtility
{

void CheckNesting(std::string_view text)
{
    std::size_t depth = 0;
    bool inString = false;
    bool escaped = false;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (inString)
        {
            // An escaped character cannot end the string, so the quote in "a\"]" does not expose
            // the bracket after it.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        }
        else if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
        {
            if (++depth > MaxNesting)
                throw JsonError({}, "malformed JSON: objects and arrays are nested deeper than " +
                                        std::to_string(MaxNesting) + " levels (at byte " +
                                        std::to_string(i + 1) + ")");
        }
        else if ((c == ']' || c == '}') && depth > 0)
            --depth;
    }
}

Json Parse(std::string_view text)
{
    std::size_t end = text.size();
    while (end > 0 && (text[end - 1] == '\0' || text[end - 1] == ' ' || text[end - 1] == '\n' ||
                       text[end - 1] == '\r' || text[end - 1] == '\t'))
        --end;
    text = text.substr(0, end);
    if (text.empty())
        throw JsonError({}, "empty JSON text");
    CheckNesting(text);
    try
    {
        // Must follow the nesting check, which bounds the depth of the document built here.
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
        // Drops the library's exception tag in front of the readable part.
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
    // An indent of -1 gives one line. Invalid UTF-8 is written as the replacement character
    // instead of throwing.
    return json.dump(prettyPrint ? 2 : -1, ' ', false, Json::error_handler_t::replace);
}

} // namespace Engine::JsonUtility
