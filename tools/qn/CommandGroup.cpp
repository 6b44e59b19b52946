/*
 * Collects command groups during static initialisation and hands out copies of them sorted by
 * name.
 */
#include "tools/qn/CommandGroup.h"

#include <algorithm>

namespace QN::Tool
{
namespace
{

// Built on the first call, so groups in other files can register in any order.
std::vector<CommandGroup::Entry>& Registry()
{
    static std::vector<CommandGroup::Entry> entries;
    return entries;
}

} // namespace

CommandGroup::CommandGroup(std::string name, std::string description, Setup setup)
{
    Registry().push_back({std::move(name), std::move(description), std::move(setup)});
}

std::vector<CommandGroup::Entry> CommandGroup::All()
{
    auto entries = Registry();
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.Name < b.Name; });
    return entries;
}

} // namespace QN::Tool
