#pragma once
// Names appended one after another into one text block, each found by its
// number. A name costs its bytes and one 4-byte offset, with no allocation of
// its own. When the block is full its text moves to a larger one; the old
// block is kept, so views handed out earlier stay valid.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "qn/assetbundle/HugePages.h"

namespace QN::AssetBundle
{

class NameTable
{
public:
    NameTable() { starts.push_back(0); }
    NameTable(NameTable&&) noexcept = default;
    NameTable& operator=(NameTable&&) noexcept = default;
    // A copy holds the text in one block of its own.
    NameTable(const NameTable& other)
        : starts(other.starts)
        , room(other.Used())
    {
        block = std::make_unique_for_overwrite<char[]>(std::max<std::size_t>(room, 1));
        std::copy_n(other.block.get(), room, block.get());
    }
    NameTable& operator=(const NameTable& other)
    {
        if (this != &other)
            *this = NameTable(other);
        return *this;
    }

    std::size_t size() const { return starts.size() - 1; }
    std::string_view operator[](std::size_t id) const
    {
        return {block.get() + starts[id], starts[id + 1] - starts[id]};
    }

    // Room for `names` more names of `bytes` bytes in all, without growing.
    void Reserve(std::size_t names, std::size_t bytes)
    {
        starts.reserve(starts.size() + names);
        if (room - Used() < bytes)
            Grow(bytes);
    }

    // Appends a name and answers its number.
    std::uint32_t Append(std::string_view name)
    {
        const std::size_t used = Used();
        if (used + name.size() > UINT32_MAX)
            throw std::length_error("name table: more than 4 GiB of names");
        if (room - used < name.size())
            Grow(name.size());
        std::copy(name.begin(), name.end(), block.get() + used);
        starts.push_back(static_cast<std::uint32_t>(used + name.size()));
        return static_cast<std::uint32_t>(starts.size() - 2);
    }

private:
    std::size_t Used() const { return starts.back(); }
    // A block with room for `more` bytes beyond those used; the text moves there.
    void Grow(std::size_t more)
    {
        const std::size_t used = Used();
        const std::size_t size = std::max({used + more, room * 2, std::size_t{4096}});
        auto larger = std::make_unique_for_overwrite<char[]>(size);
        AdviseHugePages(larger.get(), size);
        if (block)
        {
            std::copy_n(block.get(), used, larger.get());
            retired.push_back(std::move(block));
        }
        block = std::move(larger);
        room = size;
    }

    std::vector<std::uint32_t, HugePageAllocator<std::uint32_t>> starts; // name i: [starts[i], starts[i + 1])
    std::unique_ptr<char[]> block;
    std::size_t room = 0;
    std::vector<std::unique_ptr<char[]>> retired; // earlier blocks, for the views into them
};

} // namespace QN::AssetBundle
