/*
 * Answers from the override if one is set, otherwise by scanning the system's interface list,
 * which is read anew on each call.
 */
#include "engine/net/Reachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

namespace Engine::Reachability
{

namespace
{
std::optional<bool> forced;
}

bool IsReachable()
{
    if (forced)
        return *forced;
    ifaddrs* list = nullptr;
    // A failed query counts as unreachable; there is no list to free then.
    if (getifaddrs(&list) != 0)
        return false;
    bool reachable = false;
    for (ifaddrs* entry = list; entry && !reachable; entry = entry->ifa_next)
    {
        // getifaddrs may list interfaces without an address, with a null ifa_addr.
        if (!entry->ifa_addr)
            continue;
        const int family = entry->ifa_addr->sa_family;
        const unsigned flags = entry->ifa_flags;
        reachable = (family == AF_INET || family == AF_INET6) && (flags & IFF_UP) && (flags & IFF_RUNNING) &&
                    !(flags & IFF_LOOPBACK);
    }
    freeifaddrs(list);
    return reachable;
}

void SetOverride(std::optional<bool> value)
{
    forced = value;
}

std::optional<bool> Override()
{
    return forced;
}

} // namespace Engine::Reachability
