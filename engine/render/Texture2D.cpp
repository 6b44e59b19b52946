/*
 * Keeps an RGBA image in CPU memory and mirrors it to the graphics device only when Handle() is
 * called. Changes to size, filtering or wrapping drop the device texture so that the next Handle()
 * creates a new one, while Apply() only marks it for an upload into the existing one. A device
 * generation stored beside the handle tells whether it still belongs to the current device. The
 * second half is a process-wide table of textures by name, which fills itself from makers and a
 * resolver as names are asked for.
 */
#include "engine/render/Texture2D.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <stb_image.h>

#include "engine/bundle/AssetTypes.h"

namespace Engine
{

// Sizes below 1 become 1. The pixel buffer is sized from the members, not the parameters, which
// works because the class declares width and height before pixels.
Texture2D::Texture2D(int w, int h)
    : width(std::max(1, w))
    , height(std::max(1, h))
    , pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 255)
{
}

Texture2D::~Texture2D()
{
    Release();
}

void Texture2D::Release()
{
    // A handle from an earlier device generation is only forgotten: the current device did not
    // create it and might use the same number for another texture.
    if (handle != 0 && generation == Graphics::DeviceGeneration())
        Graphics::Device().DestroyTexture(handle);
    handle = 0;
}

bool Texture2D::LoadImage(std::span<const std::uint8_t> bytes, std::string* error)
{
    int w = 0, h = 0, channels = 0;
    // stb takes the length as an int, so a larger buffer must be refused before the cast.
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT32_MAX))
    {
        if (error)
            *error = "no image bytes";
        return false;
    }
    // STBI_rgb_alpha forces four bytes per pixel whatever the file holds, so the row size below
    // doesn't depend on `channels`.
    stbi_uc* decoded = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels,
                                             STBI_rgb_alpha);
    if (!decoded)
    {
        if (error)
            *error = std::string("not a PNG or JPEG image (") + stbi_failure_reason() + ")";
        return false;
    }
    std::vector<std::uint8_t> flipped(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    auto row = static_cast<std::size_t>(w) * 4;
    // stb returns the top row first, but rows are kept bottom to top. With h = 3, row 0 is copied
    // from decoded row 2.
    for (int y = 0; y < h; ++y)
        std::copy_n(decoded + static_cast<std::size_t>(h - 1 - y) * row, row,
                    flipped.data() + static_cast<std::size_t>(y) * row);
    stbi_image_free(decoded);
    // The members change only here, after decoding succeeded, which is what leaves the texture as
    // it was on failure.
    SetPixels(w, h, std::move(flipped));
    return true;
}

std::shared_ptr<Texture2D> Texture2D::FromBytes(std::span<const std::uint8_t> bytes, std::string name,
                                                std::string* error)
{
    auto texture = std::make_shared<Texture2D>();
    texture->SetName(std::move(name));
    if (!texture->LoadImage(bytes, error))
        return nullptr;
    return texture;
}

std::shared_ptr<Texture2D> Texture2D::FromFile(const std::string& path, std::string* error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        if (error)
            *error = "cannot open image file '" + path + "'";
        return nullptr;
    }
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string why;
    auto texture = FromBytes(bytes, path, &why);
    if (!texture && error)
        *error = "image file '" + path + "': " + why;
    return texture;
}

void Texture2D::RegisterAssetType()
{
    AssetTypes::Register<Texture2D>("Texture2D",
                                    [](const AssetSource& source)
                                    {
                                        std::string error;
                                        auto texture =
                                            FromBytes(source.Bytes, std::string(source.ShortName()), &error);
                                        // A failed load leaves this loader as an exception
                                        // carrying the decoder's reason, not as a null texture.
                                        if (!texture)
                                            throw std::runtime_error(error);
                                        return texture;
                                    });
}

glm::vec4 Texture2D::GetPixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        throw std::out_of_range("Texture2D::GetPixel outside the image");
    // Four bytes per pixel, row by row: with width 4, pixel (1, 2) starts at byte (2 * 4 + 1) * 4
    // = 36.
    auto i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    return glm::vec4(pixels.at(i), pixels.at(i + 1), pixels.at(i + 2), pixels.at(i + 3)) / 255.f;
}

// Changes the CPU copy only, so many pixels can be set before one Apply() uploads them together.
void Texture2D::SetPixel(int x, int y, glm::vec4 color)
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        throw std::out_of_range("Texture2D::SetPixel outside the image");
    auto i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    // Adding 0.5 rounds to the nearest byte: 0.5 becomes 128, and 1.0 gives 255.5, which truncates
    // to 255.
    for (int c = 0; c < 4; ++c)
        pixels.at(i + static_cast<std::size_t>(c)) =
            static_cast<std::uint8_t>(std::clamp(color[c], 0.f, 1.f) * 255.f + 0.5f);
}

void Texture2D::SetPixels(int w, int h, std::vector<std::uint8_t> rgba)
{
    if (w <= 0 || h <= 0 || rgba.size() != static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4)
        throw std::invalid_argument("Texture2D::SetPixels: pixel count does not match the size");
    // The old device texture may have another size, so it is dropped and not updated in place.
    Release();
    width = w;
    height = h;
    pixels = std::move(rgba);
    dirty = true;
}

void Texture2D::Apply()
{
    dirty = true;
}

void Texture2D::SetSmooth(bool value)
{
    // Filtering is passed only to CreateTexture, so a change needs a new device texture; setting
    // the same value keeps the current one.
    if (value != smooth)
        Release();
    smooth = value;
}

void Texture2D::SetRepeat(bool value)
{
    if (value != repeat)
        Release();
    repeat = value;
}

TextureHandle Texture2D::Handle()
{
    auto& device = Graphics::Device();
    if (handle == 0 || generation != Graphics::DeviceGeneration())
    {
        handle = device.CreateTexture(width, height, pixels.data(), smooth, repeat);
        generation = Graphics::DeviceGeneration();
        dirty = false;
    }
    else if (dirty)
    {
        device.UpdateTexture(handle, 0, 0, width, height, pixels.data());
        dirty = false;
    }
    return handle;
}

} // namespace Engine

#include <map>
#include <set>

#include "engine/core/Log.h"

namespace Engine
{
namespace
{
struct TextureLibraryState
{
    TextureLibrary::Resolver Resolver;
    std::map<std::string, std::shared_ptr<Texture2D>> Named;
    std::map<std::string, TextureLibrary::Maker> Makers; // not made yet
    std::set<std::string> Reported;
};
// Built on the first call, so textures can be added by name even during static initialization.
TextureLibraryState& TexLib()
{
    static TextureLibraryState s;
    return s;
}
} // namespace

void TextureLibrary::SetResolver(Resolver resolver)
{
    TexLib().Resolver = std::move(resolver);
}

void TextureLibrary::Add(const std::string& name, std::shared_ptr<Texture2D> texture)
{
    // A name is in at most one of the two maps after Add or AddMade, so the latest registration
    // wins.
    TexLib().Makers.erase(name);
    TexLib().Named[name] = std::move(texture);
}

void TextureLibrary::AddMade(const std::string& name, Maker make)
{
    TexLib().Named.erase(name);
    TexLib().Makers[name] = std::move(make);
}

std::shared_ptr<Texture2D> TextureLibrary::Find(const std::string& name, const std::string& requester)
{
    auto& s = TexLib();
    if (auto it = s.Named.find(name); it != s.Named.end())
        return it->second;
    if (auto it = s.Makers.find(name); it != s.Makers.end())
    {
        // The maker is taken out of the map before it runs, so it runs once and may itself use the
        // library without invalidating an iterator held here.
        Maker make = std::move(it->second);
        s.Makers.erase(it);
        return s.Named[name] = make();
    }
    if (s.Resolver)
        if (auto t = s.Resolver(name))
        {
            // A resolver hit is remembered, so the resolver isn't asked for that name again; a
            // miss is not, so a texture that turns up later can still be found.
            s.Named[name] = t;
            return t;
        }
    // The key joins name and requester, so each pair is logged once and two objects missing the
    // same texture get a line each.
    if (s.Reported.insert(name + "\n" + requester).second)
        Log::Error("texture '{}' asked for by '{}' was not found; drawing without it", name, requester);
    return nullptr;
}

} // namespace Engine
