#pragma once
// An RGBA image usable by materials, UI images and raw images. Pixels live on
// the CPU (rows bottom to top, like the engine's texture API) and are uploaded
// to the current graphics device on first use and after Apply().
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/GraphicsDevice.h"

namespace Engine
{

class Texture2D
{
public:
    Texture2D(int width = 2, int height = 2); // opaque white
    ~Texture2D();
    Texture2D(const Texture2D&) = delete;
    Texture2D& operator=(const Texture2D&) = delete;

    // Decodes PNG or JPEG bytes and replaces size and pixels. On failure the
    // texture is unchanged and `error` says why.
    bool LoadImage(std::span<const std::uint8_t> bytes, std::string* error = nullptr);
    // A new texture from PNG/JPEG bytes, or nullptr with `error` set.
    static std::shared_ptr<Texture2D> FromBytes(std::span<const std::uint8_t> bytes, std::string name,
                                                std::string* error = nullptr);
    static std::shared_ptr<Texture2D> FromFile(const std::string& path, std::string* error = nullptr);
    // Registers "Texture2D" (PNG/JPEG bytes) with AssetTypes, so bundles and
    // addressables load textures; called by RenderPipeline::Register.
    static void RegisterAssetType();

    const std::string& Name() const { return name; }
    void SetName(std::string value) { name = std::move(value); }
    int Width() const { return width; }
    int Height() const { return height; }

    // x from the left, y from the bottom; out of range is checked.
    glm::vec4 GetPixel(int x, int y) const;
    void SetPixel(int x, int y, glm::vec4 color);
    const std::vector<std::uint8_t>& RawPixels() const { return pixels; }
    void SetPixels(int width, int height, std::vector<std::uint8_t> rgbaBottomUp);
    void Apply(); // uploads changed pixels on next use

    bool Smooth() const { return smooth; }
    void SetSmooth(bool value);
    bool Repeat() const { return repeat; }
    void SetRepeat(bool value);

    // The device texture, created or refreshed as needed.
    TextureHandle Handle();

private:
    void Release();

    std::string name;
    int width;
    int height;
    std::vector<std::uint8_t> pixels;
    bool smooth = true;
    bool repeat = false;
    bool dirty = true;
    TextureHandle handle = 0;
    std::uint64_t generation = 0;
};

} // namespace Engine

namespace Engine
{

// Textures by name for materials and UI images that name one: a resolver
// (the asset system) is asked first, then textures added by name.
struct TextureLibrary
{
    using Resolver = std::function<std::shared_ptr<Texture2D>(const std::string& name)>;
    static void SetResolver(Resolver resolver);
    static void Add(const std::string& name, std::shared_ptr<Texture2D> texture);
    // A texture made when first asked for (pictures drawn by code), then kept as if added.
    using Maker = std::function<std::shared_ptr<Texture2D>()>;
    static void AddMade(const std::string& name, Maker make);
    // Nullptr when unknown; `requester` names the object for the error logged (once per name).
    static std::shared_ptr<Texture2D> Find(const std::string& name, const std::string& requester);
};

} // namespace Engine
