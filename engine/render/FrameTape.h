#pragma once
// The draws of one frame, in order, kept so that the next frame can tell
// whether it draws exactly the same: then the picture already in the target
// is the one it would draw, and only presenting it is left to do.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/GraphicsDevice.h"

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
    };

    // Starts over for a frame of this size with the device's resources at `resources`.
    void Start(int width, int height, std::uint64_t resources);

    void AddViewport(int x, int y, int width, int height);
    void AddClear(const glm::vec4* color, bool depth);
    void AddMesh(const MeshDraw& draw);
    void AddSprite(const SpriteDraw& draw);

    const std::vector<Command>& Commands() const { return commands; }
    // The sprite draw as given, its vertices read from the tape.
    SpriteDraw SpriteOf(const Command& command) const;

    // Something else drew into the frame (or the picture was read): the
    // target no longer holds what the tape alone draws.
    void MarkImpure() { pure = false; }

    // The same size, resources and commands, with nothing else drawing.
    bool SameFrameAs(const FrameTape& other) const;

private:
    std::vector<Command> commands;
    std::vector<SpriteVertex> vertices;
    int width = 0, height = 0;
    std::uint64_t resources = 0;
    bool pure = true;
};

} // namespace Engine
