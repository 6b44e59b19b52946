#pragma once
// A coloured rectangle, optionally textured with a sprite, optionally filled
// to a fill amount (power gauges, timers): horizontal, vertical or radial.
#include <memory>
#include <string>

#include "engine/render/Texture2D.h"
#include "engine/ui/FillGeometry.h"
#include "engine/ui/Graphic.h"

namespace Engine::UI
{

enum class ImageType
{
    Simple,
    Filled,
};

class Image : public Graphic
{
public:
    std::shared_ptr<Texture2D> Sprite;
    std::string SpriteName; // resolved through TextureLibrary when Sprite is empty
    ImageType Type = ImageType::Simple;
    Engine::UI::FillMethod FillMethod = Engine::UI::FillMethod::Horizontal;
    int FillOrigin = 0;
    bool FillClockwise = true;

    float FillAmount() const { return fillAmount; }
    void SetFillAmount(float value); // clamped to 0..1

    void PopulateMesh(const Rect& rect, std::vector<SpriteVertex>& out) override;
    GraphicBatchKey BatchKey() override;
    void Visit(FieldVisitor& v) override;
    const char* TypeName() const override { return "Image"; }

private:
    float fillAmount = 1.f;
};

// A texture drawn with a UV rectangle (downloaded pictures, banners).
class RawImage : public Graphic
{
public:
    std::shared_ptr<Texture2D> Texture;
    std::string TextureName;
    Rect UvRect{{0.f, 0.f}, {1.f, 1.f}};

    void PopulateMesh(const Rect& rect, std::vector<SpriteVertex>& out) override;
    GraphicBatchKey BatchKey() override;
    void Visit(FieldVisitor& v) override;
    const char* TypeName() const override { return "RawImage"; }
};

} // namespace Engine::UI
