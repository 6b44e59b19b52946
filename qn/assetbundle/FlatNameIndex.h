#pragma once
// An open-addressing index from names to positions in a list the caller owns.
// It stores only positions and hash bits, so the list may grow or move
// without the index being rebuilt; one flat array keeps a lookup to one or
// two cache lines, and Reserve sizes it once for a known count.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "qn/assetbundle/HugePages.h"

namespace QN::AssetBundle
{

class FlatNameIndex
{
public:
    // Makes room for `count` names without growing again.
    void Reserve(std::size_t count)
    {
        if (count > MaxPositions)
            throw std::length_error("name index: too many names");
        const std::size_t wanted = std::bit_ceil(std::max<std::size_t>(count * 2, MinSlots));
        if (wanted > slots.size())
            Rehash(wanted);
    }

    void Clear()
    {
        slots.clear();
        used = 0;
    }

    // The position of `name`; `nameAt(position)` gives the name kept at a position.
    template <typename NameAt>
    std::optional<std::size_t> Find(std::string_view name, const NameAt& nameAt) const
    {
        if (slots.empty())
            return std::nullopt;
        const Slot& slot = slots[Probe(Hash(name), name, nameAt)];
        if (slot.position == 0)
            return std::nullopt;
        return slot.position - 1;
    }

    // Records `name` at `position` and answers nothing, or answers the
    // position already recorded for an equal name and changes nothing.
    template <typename NameAt>
    std::optional<std::size_t> Insert(std::string_view name, std::size_t position, const NameAt& nameAt)
    {
        if (position >= MaxPositions)
            throw std::length_error("name index: too many names");
        if ((used + 1) * 2 > slots.size())
            Rehash(std::max(slots.size() * 2, MinSlots));
        return Place(Hash(name), position, name, nameAt);
    }

    // Fills an empty index with the names at positions 0 … count−1, in order,
    // and answers the first position whose name came earlier (that one is
    // not recorded). Faster than Insert one by one: the slots of names a few
    // places ahead are fetched into the cache while earlier ones are placed.
    template <typename NameAt> std::optional<std::size_t> InsertAll(std::size_t count, const NameAt& nameAt)
    {
        Clear();
        Reserve(count);
        std::vector<std::uint32_t> hashes(count);
        for (std::size_t i = 0; i < count; ++i)
            hashes[i] = Hash(nameAt(i));
        std::optional<std::size_t> duplicate;
        for (std::size_t i = 0; i < count; ++i)
        {
            if (i + PrefetchDistance < count)
                __builtin_prefetch(&slots[hashes[i + PrefetchDistance] & Mask()], 1);
            if (Place(hashes[i], i, nameAt(i), nameAt) && !duplicate)
                duplicate = i;
        }
        return duplicate;
    }

private:
    struct Slot
    {
        std::uint32_t hash = 0;
        std::uint32_t position = 0; // position + 1; 0 marks a free slot
    };
    static constexpr std::size_t MinSlots = 16;
    static constexpr std::size_t MaxPositions = UINT32_MAX - 1;
    static constexpr std::size_t PrefetchDistance = 48;

    static std::uint32_t Hash(std::string_view name)
    {
        const std::size_t h = std::hash<std::string_view>{}(name);
        return static_cast<std::uint32_t>(h ^ (h >> 32));
    }
    std::size_t Mask() const { return slots.size() - 1; }

    // The slot holding `name`, or the free slot where it belongs.
    template <typename NameAt>
    std::size_t Probe(std::uint32_t hash, std::string_view name, const NameAt& nameAt) const
    {
        for (std::size_t i = hash & Mask();; i = (i + 1) & Mask())
        {
            const Slot& slot = slots[i];
            if (slot.position == 0 || (slot.hash == hash && nameAt(slot.position - 1) == name))
                return i;
        }
    }

    // Records a name where it fits without growing; answers the position
    // already recorded for an equal name instead.
    template <typename NameAt>
    std::optional<std::size_t> Place(std::uint32_t hash, std::size_t position, std::string_view name,
                                     const NameAt& nameAt)
    {
        Slot& slot = slots[Probe(hash, name, nameAt)];
        if (slot.position != 0)
            return slot.position - 1;
        slot = {hash, static_cast<std::uint32_t>(position + 1)};
        ++used;
        return std::nullopt;
    }

    void Rehash(std::size_t size)
    {
        std::vector<Slot, HugePageAllocator<Slot>> old(size);
        old.swap(slots);
        for (const Slot& slot : old)
            if (slot.position != 0)
                for (std::size_t i = slot.hash & Mask();; i = (i + 1) & Mask())
                    if (slots[i].position == 0)
                    {
                        slots[i] = slot;
                        break;
                    }
    }

    std::vector<Slot, HugePageAllocator<Slot>> slots; // size is zero or a power of two, at most half used
    std::size_t used = 0;
};

} // namespace QN::AssetBundle
