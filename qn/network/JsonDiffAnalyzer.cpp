/*
 * Compares JSON objects in two ways. Diff turns both into indented text with sorted names and
 * compares that line by line, so changed values show up. DiffKey walks the parsed trees and
 * reports only names found on one side, marked "-" for the left and "+" for the right;
 * ToColoredString then colours such a result by the marker at the end of each line. In both
 * outputs cyan stands for removed, magenta for added and white for the rest.
 */
#include "qn/network/JsonDiffAnalyzer.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include <dtl/dtl.hpp>

#include "engine/json/JsonUtility.h"

namespace QN::Network
{

namespace
{
using Json = JsonDiffAnalyzer::Json;

Json ParseObject(const std::string& text)
{
    // Checked on the raw text before parsing, as Normalize and DiffKey recurse once per level.
    Engine::JsonUtility::CheckNesting(text);
    Json j = Json::parse(text);
    // An array such as [1] parses but is refused here, with a message ending in "array".
    if (!j.is_object())
        throw std::invalid_argument(std::string("JSON text is not an object but ") + j.type_name());
    return j;
}

// Strips line feeds at both ends only: "\na\nb\n" becomes "a\nb", and a text of nothing but line
// feeds becomes empty.
std::string TrimLineFeeds(const std::string& text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && text[begin] == '\n')
        ++begin;
    while (end > begin && text[end - 1] == '\n')
        --end;
    return text.substr(begin, end - begin);
}

// Looks for the marker as a complete quoted value, with or without a trailing comma. A line ending
// in "+", matches the plus marker, but one ending in "a+" does not.
bool EndsWithMarker(const std::string& line, char marker)
{
    const std::string plain = std::string("\"") + marker + "\"";
    const std::string comma = plain + ",";
    auto ends = [&](const std::string& tail)
    { return line.size() >= tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0; };
    return ends(plain) || ends(comma);
}
} // namespace

std::string JsonDiffAnalyzer::Indented(const Json& node)
{
    return node.dump(2);
}

Json JsonDiffAnalyzer::Normalize(const Json& node)
{
    if (node.is_object())
    {
        std::vector<std::string> names;
        for (auto it = node.begin(); it != node.end(); ++it)
            names.push_back(it.key());
        // With names in a fixed order, objects that differ only in member order produce the same
        // text and no diff.
        std::stable_sort(names.begin(), names.end());
        Json out = Json::object();
        for (const auto& name : names)
        {
            const Json& value = node.at(name);
            if (value.is_object() || value.is_array())
                out[name] = Normalize(value);
            else if (value.is_primitive())
                out[name] = value;
        }
        return out;
    }
    if (node.is_array())
    {
        Json out = Json::array();
        // Elements keep their positions, so [1,2] and [2,1] still count as different.
        for (const auto& element : node)
            out.push_back(element.is_structured() ? Normalize(element) : element);
        return out;
    }
    return node;
}

std::string JsonDiffAnalyzer::Normalize(const std::string& json)
{
    return Indented(Normalize(ParseObject(json)));
}

std::vector<JsonDiffAnalyzer::LineDiff> JsonDiffAnalyzer::DiffLineMode(const std::string& text1,
                                                                       const std::string& text2)
{
    // Line-to-character mapping: every distinct line (with its line feed) is
    // one code point; index 0 is left unused as the text-diff tools do.
    std::vector<std::string> lineArray{std::string()};
    std::map<std::string, char32_t> lineHash;
    // Both texts go through the same table, so equal lines get equal codes. For example,
    // "a\nb\na\n" becomes 1, 2, 1 on a fresh table.
    auto toChars = [&](const std::string& text)
    {
        std::u32string chars;
        std::size_t start = 0;
        while (start < text.size())
        {
            std::size_t end = text.find('\n', start);
            // The line feed belongs to the line, so a last line without one gets a different code
            // from the same words followed by a line feed.
            end = end == std::string::npos ? text.size() : end + 1;
            std::string line = text.substr(start, end - start);
            auto [it, inserted] = lineHash.emplace(line, static_cast<char32_t>(lineArray.size()));
            if (inserted)
                lineArray.push_back(line);
            chars.push_back(it->second);
            start = end;
        }
        return chars;
    };
    const std::u32string a = toChars(text1);
    const std::u32string b = toChars(text2);

    // Each code point stands for a whole line, so the character diff yields a line diff.
    dtl::Diff<char32_t, std::u32string> diff(a, b);
    diff.compose();

    // Runs of one operation; within a change, deletions before insertions.
    std::vector<LineDiff> diffs;
    std::string deleted;
    std::string inserted;
    auto flushChange = [&]
    {
        if (!deleted.empty())
            diffs.push_back({Operation::Delete, std::move(deleted)});
        if (!inserted.empty())
            diffs.push_back({Operation::Insert, std::move(inserted)});
        // A moved-from string has unspecified contents, so both are cleared before the next change
        // is collected.
        deleted.clear();
        inserted.clear();
    };
    for (const auto& [ch, info] : diff.getSes().getSequence())
    {
        const std::string& line = lineArray.at(static_cast<std::size_t>(ch));
        if (info.type == dtl::SES_DELETE)
            deleted += line;
        else if (info.type == dtl::SES_ADD)
            inserted += line;
        else
        {
            // An equal line ends the pending change. Delete, insert, delete between two equal
            // lines therefore comes out as one Delete followed by one Insert.
            flushChange();
            if (!diffs.empty() && diffs.back().Op == Operation::Equal)
                diffs.back().Text += line;
            else
                diffs.push_back({Operation::Equal, line});
        }
    }
    // A change at the very end has no equal line after it and would be lost without this call.
    flushChange();
    return diffs;
}

std::string JsonDiffAnalyzer::Diff(const std::string& beforeJson, const std::string& afterJson)
{
    const std::string a = Normalize(beforeJson);
    const std::string b = Normalize(afterJson);
    std::string out;
    for (const auto& d : DiffLineMode(a, b))
    {
        const char* tag = d.Op == Operation::Delete   ? "<color=cyan>"
                          : d.Op == Operation::Insert ? "<color=magenta>"
                                                      : "<color=white>";
        // A run may span several lines but gets a single pair of tags. Trimming first leaves
        // exactly one line feed between runs, whether or not the run ended with its own.
        out += tag + TrimLineFeeds(d.Text) + "</color>\n";
    }
    return out;
}

// Differing values under a shared name are not reported. Left {"a":1,"b":{"c":1}} and right
// {"a":2,"b":{"d":1}} give {"b":{"c":"-","d":"+"}}.
Json JsonDiffAnalyzer::DiffKey(const Json& left, const Json& right)
{
    Json out = Json::object();
    for (auto it = left.begin(); it != left.end(); ++it)
    {
        const auto other = right.find(it.key());
        if (other == right.end())
        {
            out[it.key()] = "-";
            continue;
        }
        const Json& l = it.value();
        const Json& r = *other;
        if (l.is_object() && r.is_object())
        {
            Json sub = DiffKey(l, r);
            // Branches with the same names leave no entry, so an empty result means no difference
            // was found.
            if (!sub.empty())
                out[it.key()] = std::move(sub);
        }
        else if (l.is_array() && r.is_array() && !l.empty() && !r.empty() && l.front().is_object() &&
                 r.front().is_object())
        {
            // The first element stands for the whole array; later elements are not compared.
            Json sub = DiffKey(l.front(), r.front());
            if (!sub.empty())
                out[it.key()] = std::move(sub);
        }
    }
    for (auto it = right.begin(); it != right.end(); ++it)
        if (!left.contains(it.key()))
            out[it.key()] = "+";
    return out;
}

Json JsonDiffAnalyzer::DiffKey(const std::string& left, const std::string& right)
{
    return DiffKey(ParseObject(left), ParseObject(right));
}

std::string JsonDiffAnalyzer::ToColoredString(const Json& object)
{
    const std::string text = Indented(object);
    std::string out;
    std::size_t start = 0;
    // The last line ends at text.size(), which sets start one past it and ends the loop; "{}"
    // gives one line and stops at start 3.
    while (start <= text.size())
    {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        const char* tag = EndsWithMarker(line, '+')   ? "<color=magenta>"
                          : EndsWithMarker(line, '-') ? "<color=cyan>"
                                                      : "<color=white>";
        out += tag + line + "</color>\n";
        start = end + 1;
    }
    return out;
}

// Changes the object in place and returns the same reference, so calls can be chained. Only
// members directly under a top-level "data" object are removed; absent names are ignored, and
// without such an object nothing changes.
Json& JsonDiffAnalyzer::ExcludeEssentialParam(Json& object)
{
    if (object.is_object())
    {
        auto data = object.find("data");
        if (data != object.end() && data->is_object())
            for (const char* name : {"sessionid", "pwd", "shared_key", "url_update", "uid"})
                data->erase(name);
    }
    return object;
}

} // namespace QN::Network
