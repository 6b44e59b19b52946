#pragma once
// Developer aids over JSON texts: normalise (members sorted by name), a
// coloured line diff, the member names present on one side only, and the
// removal of session-specific response members.
#include <string>
#include <vector>

#include "engine/json/OrderedJson.h"

namespace QN::Network
{

class JsonDiffAnalyzer
{
public:
    using Json = Engine::OrderedJson;

    enum class Operation
    {
        Delete,
        Insert,
        Equal,
    };
    struct LineDiff
    {
        Operation Op;
        std::string Text;
        bool operator==(const LineDiff&) const = default;
    };

    // Parses `json` as an object (the JSON library's parse error otherwise)
    // and returns its normalised indented text.
    static std::string Normalize(const std::string& json);
    static std::string Normalize(const char* json) { return Normalize(std::string(json)); }
    // Members sorted ascending by name, nested objects and arrays normalised.
    static Json Normalize(const Json& node);

    static std::string Diff(const std::string& beforeJson, const std::string& afterJson);
    // Each distinct line becomes one character; the character strings are
    // diffed and mapped back to runs of lines.
    static std::vector<LineDiff> DiffLineMode(const std::string& text1, const std::string& text2);

    static Json DiffKey(const std::string& left, const std::string& right);
    static Json DiffKey(const char* left, const char* right)
    {
        return DiffKey(std::string(left), std::string(right));
    }
    static Json DiffKey(const Json& left, const Json& right);

    static std::string ToColoredString(const Json& object);
    // Removes sessionid, pwd, shared_key, url_update and uid from an object
    // member "data"; changes `object` in place and returns it.
    static Json& ExcludeEssentialParam(Json& object);

    // The indented text form the diff and the colouring read.
    static std::string Indented(const Json& node);
};

} // namespace QN::Network
