#pragma once
// Kinds of numbered assets and the address format of each; the number (or
// numbers) fill the format's indexed placeholders.
#include <string_view>

namespace Quorl::Common
{

enum class ResourceType
{
    None = 0,
    Worker = 1,
    WorkerBase = 2,
    Crystal = 3,
    World = 4,
};

// The address format of a kind; empty for None and for any other value.
constexpr std::string_view AddressFormat(ResourceType type)
{
    switch (type)
    {
    case ResourceType::Worker:
        return "Prefabs/Workers/Worker{0:D2}";
    case ResourceType::WorkerBase:
        return "Prefabs/WorkerBases/WorkerBase{0:D2}";
    case ResourceType::Crystal:
        return "Prefabs/Crystals/Crystal{0:D3}";
    case ResourceType::World:
        return "Prefabs/Worlds/World{0:D3}";
    case ResourceType::None:
        break;
    }
    return "";
}

} // namespace Quorl::Common
