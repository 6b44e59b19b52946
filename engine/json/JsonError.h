#pragma once
// The one error of JSON reading: what was wrong, and at which member.
// The message escapes bytes that are not UTF-8 (member names and the
// parser's excerpts quote the input); Path() and Reason() keep them.
#include <stdexcept>
#include <string>

#include "engine/core/EscapedText.h"

namespace Engine
{

class JsonError : public std::runtime_error
{
public:
    // `path` is the member path ("speed", "stats.mass", "items[2]"), empty
    // for the document itself; `reason` says what was wrong there.
    JsonError(std::string path, std::string reason)
        : std::runtime_error(EscapedText(path.empty() ? reason : "field '" + path + "': " + reason))
        , path(std::move(path))
        , reason(std::move(reason))
    {
    }

    const std::string& Path() const { return path; }
    const std::string& Reason() const { return reason; }

private:
    std::string path;
    std::string reason;
};

} // namespace Engine
