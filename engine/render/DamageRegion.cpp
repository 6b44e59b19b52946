/*
 * Keeps the changed parts of a frame as a short list of boxes that neither overlap nor share an
 * edge. Add and Enclose append a box and hand its index to Settle, which restores that rule and
 * the limit of MaxBoxes before anything reads the list.
 */
#include "engine/render/DamageRegion.h"

#include <limits>

namespace Engine
{
namespace
{

// Boxes that share an edge are one box too: two passes over a seam cost more than one.
bool Touch(const PixelBox& a, const PixelBox& b)
{
    return a.X0 <= b.X1 && b.X0 <= a.X1 && a.Y0 <= b.Y1 && b.Y0 <= a.Y1;
}

} // namespace

void DamageRegion::Add(const PixelBox& box)
{
    if (box.Empty())
        return;
    boxes.push_back(box);
    Settle(boxes.size() - 1);
}

// The reference points into boxes and holds only until the region next changes.
const PixelBox& DamageRegion::Enclose(const PixelBox& box)
{
    boxes.push_back(box);
    return boxes[Settle(boxes.size() - 1)];
}

std::int64_t DamageRegion::Area() const
{
    std::int64_t area = 0;
    for (const PixelBox& b : boxes)
        area += b.Area();
    return area;
}

bool DamageRegion::Intersects(const PixelBox& box) const
{
    for (const PixelBox& b : boxes)
        if (b.Intersects(box))
            return true;
    return false;
}

std::size_t DamageRegion::Settle(std::size_t index)
{
    // i absorbs j; the followed index moves with it.
    auto merge = [&](std::size_t i, std::size_t j)
    {
        boxes[i] = boxes[i].Union(boxes[j]);
        boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(j));
        // Erasing j moves later boxes down by one: with j = 3, a followed index of 5 becomes 4,
        // and 3 itself becomes i.
        if (index == j)
            index = i;
        else if (index > j)
            --index;
        if (i > j)
            --i;
        return i;
    };
    auto mergeTouching = [&]
    {
        // Starts over after each merge, since indices shift and the larger box may now touch one
        // already passed.
        for (bool merged = true; merged;)
        {
            merged = false;
            for (std::size_t i = 0; i < boxes.size() && !merged; ++i)
                for (std::size_t j = i + 1; j < boxes.size() && !merged; ++j)
                    if (Touch(boxes[i], boxes[j]))
                    {
                        merge(i, j);
                        merged = true;
                    }
        }
    };
    mergeTouching();
    while (boxes.size() > MaxBoxes)
    {
        std::size_t bestI = 0, bestJ = 1;
        std::int64_t bestWaste = std::numeric_limits<std::int64_t>::max();
        for (std::size_t i = 0; i < boxes.size(); ++i)
            for (std::size_t j = i + 1; j < boxes.size(); ++j)
            {
                // Pixels the union covers that neither box needs: 10x10 boxes 10 apart in a row
                // give 300 - 200 = 100.
                const std::int64_t waste =
                    boxes[i].Union(boxes[j]).Area() - boxes[i].Area() - boxes[j].Area();
                if (waste < bestWaste)
                {
                    bestWaste = waste;
                    bestI = i;
                    bestJ = j;
                }
            }
        merge(bestI, bestJ);
        mergeTouching(); // the union may now overlap others
    }
    return index;
}

} // namespace Engine
