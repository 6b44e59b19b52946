/*
 * Turns images into triangles and a batch key. PopulateMesh picks the fill or plain rectangle
 * geometry, while BatchKey finds the texture by name the first time it is needed.
 */
#include "engine/ui/Image.h"

#include <algorithm>

#include "engine/core/FieldVisitor.h"
#include "engine/core/GameObject.h"

namespace Engine::UI
{
namespace
{
// The found texture is stored in the caller's member, so later calls skip the lookup, and a
// texture already set wins over the name. Without one the handle is 0.
TextureHandle Resolve(std::shared_ptr<Texture2D>& texture, const std::string& name, const Component& owner)
{
    if (!texture && !name.empty())
        texture = TextureLibrary::Find(name, owner.GetGameObject() ? owner.GetGameObject()->Name() : "?");
    return texture ? texture->Handle() : 0;
}
} // namespace

void Image::SetFillAmount(float value)
{
    fillAmount = std::clamp(value, 0.f, 1.f);
}

void Image::PopulateMesh(const Rect& rect, std::vector<SpriteVertex>& out)
{
    const Rect uv{{0.f, 0.f}, {1.f, 1.f}};
    if (Type == ImageType::Filled)
        AppendFilledRect(rect, uv, DrawColor(), {FillMethod, FillOrigin, fillAmount, FillClockwise}, out);
    else
        AppendRect(rect, uv, DrawColor(), out);
}

GraphicBatchKey Image::BatchKey()
{
    return {Resolve(Sprite, SpriteName, *this), false, 0.f};
}

void Image::Visit(FieldVisitor& v)
{
    Graphic::Visit(v);
    v.Field("sprite", SpriteName);
    v.Field("type", Type);
    v.Field("fillMethod", FillMethod);
    v.Field("fillOrigin", FillOrigin);
    v.Field("fillClockwise", FillClockwise);
    v.Field("fillAmount", fillAmount);
    // The visitor gets the field itself and bypasses SetFillAmount, so the range is restored here.
    fillAmount = std::clamp(fillAmount, 0.f, 1.f);
}

void RawImage::PopulateMesh(const Rect& rect, std::vector<SpriteVertex>& out)
{
    AppendRect(rect, UvRect, DrawColor(), out);
}

GraphicBatchKey RawImage::BatchKey()
{
    return {Resolve(Texture, TextureName, *this), false, 0.f};
}

void RawImage::Visit(FieldVisitor& v)
{
    Graphic::Visit(v);
    v.Field("texture", TextureName);
    v.Field("uvMin", UvRect.Min);
    v.Field("uvMax", UvRect.Max);
}

} // namespace Engine::UI
