#pragma once
// A texture wrapped for UI display: the part of the texture it shows (pixels
// from the bottom left) and its pivot as fractions of that rectangle.
#include <memory>

#include <glm/vec2.hpp>

#include "engine/render/Texture2D.h"

namespace QN
{

struct Sprite
{
    std::shared_ptr<Engine::Texture2D> texture;
    glm::vec2 rectPosition{0.f};
    glm::vec2 rectSize{0.f};
    glm::vec2 pivot{0.5f};

    // A sprite covering the whole texture, pivot at its centre.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Engine::Texture2D> texture)
    {
        auto sprite = std::make_shared<Sprite>();
        sprite->rectSize = {static_cast<float>(texture->Width()), static_cast<float>(texture->Height())};
        sprite->texture = std::move(texture);
        return sprite;
    }
};

} // namespace QN
