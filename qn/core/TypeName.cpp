#include "qn/core/TypeName.h"

namespace QN
{

std::string DottedTypeName(std::string_view name)
{
    auto trim = [&]
    {
        while (!name.empty() && (name.front() == ' ' || name.front() == '\t'))
        {
            name.remove_prefix(1);
        }
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
        {
            name.remove_suffix(1);
        }
    };
    trim();
    for (std::string_view keyword : {"class ", "struct "})
    {
        if (name.starts_with(keyword))
        {
            name.remove_prefix(keyword.size());
            trim();
        }
    }
    if (name.starts_with("::"))
    {
        name.remove_prefix(2);
    }
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i)
    {
        if (name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':')
        {
            out += '.';
            ++i;
        }
        else
        {
            out += name[i];
        }
    }
    return out;
}

} // namespace QN
