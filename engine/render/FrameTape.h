#pragma once
// The draws of one frame, in order, kept so that the next frame can tell
// what it draws differently: a frame that draws exactly the same only
// presents the picture already in the target, one that changes a few draws
// redraws only where those were or are.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/DamageRegion.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/render/PixelBox.h"

namespace Engine
{

class FrameTape
{
public:
    struct Command
    {
        enum class Kind : std::uint8_t
        {
            Viewport,
            Clear,
            Mesh,
            Sprite,
            Overlay, // drawn by a callback, known by a key
        };
        Kind What = Kind::Viewport;
        glm::ivec4 Rect{0};
        bool HasColor = false;
        glm::vec4 Color{0.f};
        bool Depth = false;
        MeshDraw Mesh;
        SpriteDraw Sprite; // its vertices are kept in the tape (First, Count)
        std::size_t First = 0;
        std::size_t Count = 0;
        std::uint64_t Key = 0;
        // Draws: the pixels they can touch, and how many viewports and
        // clears went before them.
        PixelBox Bounds;
        PixelBox Viewport;
        std::size_t Segment = 0;
    };

    // Starts over for a frame of this size with the device's resources at `resources`.
    void Start(int width, int height, std::uint64_t resources);

    void AddViewport(int x, int y, int width, int height);
    void AddClear(const glm::vec4* color, bool depth);
    // `corners`: of the mesh's local bounding box.
    void AddMesh(const MeshDraw& draw, std::span<const glm::vec3> corners);
    void AddSprite(const SpriteDraw& draw);
    // `draw` must stay callable until the frame has been played.
    void AddOverlay(std::uint64_t key, const PixelBox& bounds, std::function<void()> draw);

    const std::vector<Command>& Commands() const { return commands; }
    // The sprite draw as given, its vertices read from the tape.
    SpriteDraw SpriteOf(const Command& command) const;
    void PlayOverlay(const Command& command) const { overlays[command.First](); }

    // Something else drew into the frame (or the picture was read): the
    // target no longer holds what the tape alone draws.
    void MarkImpure() { pure = false; }

    // The same size, resources and commands, with nothing else drawing.
    bool SameFrameAs(const FrameTape& other) const;
    // Where this frame's picture can differ from `before`'s (which the
    // target holds): the boxes of every draw one of them has and the other
    // has not, where and in which order it stands. An overlay that is
    // drawn again lies whole inside one box. False when the whole frame
    // must be drawn: another size, resources, viewports or clears.
    bool DamageSince(const FrameTape& before, DamageRegion& region) const;

private:
    bool SameCommand(const Command& a, const FrameTape& other, const Command& b) const;
    // Two batches of one sprite state: the boxes of the triangles that differ.
    void AddChangedTriangles(const Command& a, const FrameTape& other, const Command& b,
                             DamageRegion& region) const;
    PixelBox TriangleBox(const Command& c, std::size_t first) const;

    std::vector<Command> commands;
    std::vector<SpriteVertex> vertices;
    std::vector<std::function<void()>> overlays;
    std::vector<glm::vec3> points; // scratch for sprite bounds
    int width = 0, height = 0;
    std::uint64_t resources = 0;
    PixelBox viewport;
    std::size_t segment = 0;
    bool pure = true;
};

} // namespace Engine
