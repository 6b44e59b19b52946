#pragma once
// The one error of JSON reading: what was wrong, and at which member.
#include <stdexcept>
#include <string>

namespace Engine
{

class JsonError : public std::runtime_error
{
public:
    // `path` is the member path ("speed", "stats.mass", "items[2]"), empty
    // for the document itself; `reason` says what was wrong there.
    JsonError(std::string path, std::string reason)
        : std::runtime_error(path.empty() ? reason : "field '" + path + "': " + reason)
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
