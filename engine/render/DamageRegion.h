#pragma once
// The parts of a frame that changed since the last one, as a few boxes that
// do not overlap: a frame redraws only inside them.
#include <cstdint>
#include <vector>

#include "engine/render/PixelBox.h"

namespace Engine
{

class DamageRegion
{
public:
    // At most this many boxes: more are merged, the pair that wastes least first.
    static constexpr std::size_t MaxBoxes = 6;

    void Clear() { boxes.clear(); }
    // Adds a box; boxes that overlap or touch become their union.
    void Add(const PixelBox& box);
    // The box of the region that holds `box` whole, after adding it.
    const PixelBox& Enclose(const PixelBox& box);

    const std::vector<PixelBox>& Boxes() const { return boxes; }
    std::int64_t Area() const;
    bool Intersects(const PixelBox& box) const;

private:
    // Merges overlapping boxes, then the cheapest pairs down to MaxBoxes;
    // returns the index the box at `index` ended up in.
    std::size_t Settle(std::size_t index);

    std::vector<PixelBox> boxes;
};

} // namespace Engine
