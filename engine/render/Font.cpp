#include "engine/render/Font.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include <stb_truetype.h>

#include "engine/core/Log.h"
#include "engine/render/Utf8.h"

namespace Engine
{
namespace
{
constexpr float RasterPixels = 40.f; // em height of rasterised glyphs
constexpr int Padding = 5;           // distance field reach in pixels
} // namespace

struct Font::Face
{
    std::vector<unsigned char> Data;
    stbtt_fontinfo Info{};
    float Scale = 1.f; // font units → em
};

std::shared_ptr<Font> Font::Load(const std::vector<std::string>& paths, std::string* error)
{
    std::shared_ptr<Font> font(new Font());
    for (const auto& path : paths)
    {
        auto face = std::make_unique<Face>();
        std::ifstream in(path, std::ios::binary);
        if (!in)
        {
            if (error)
                *error = "cannot open font file '" + path + "'";
            return nullptr;
        }
        face->Data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        int offset = stbtt_GetFontOffsetForIndex(face->Data.data(), 0);
        if (offset < 0 || !stbtt_InitFont(&face->Info, face->Data.data(), offset))
        {
            if (error)
                *error = "'" + path + "' is not a TrueType font";
            return nullptr;
        }
        int a = 0, d = 0, g = 0;
        stbtt_GetFontVMetrics(&face->Info, &a, &d, &g);
        face->Scale = 1.f / static_cast<float>(a - d);
        if (font->faces.empty())
        {
            font->ascent = static_cast<float>(a) * face->Scale;
            font->descent = static_cast<float>(d) * face->Scale;
            font->lineGap = static_cast<float>(g) * face->Scale;
            font->name = std::filesystem::path(path).stem().string();
        }
        font->faces.push_back(std::move(face));
    }
    if (font->faces.empty())
    {
        if (error)
            *error = "no font files given";
        return nullptr;
    }
    font->atlas.assign(static_cast<std::size_t>(AtlasSize) * AtlasSize * 4, 0);
    for (std::size_t i = 0; i < font->atlas.size(); i += 4)
        font->atlas[i] = font->atlas[i + 1] = font->atlas[i + 2] = 255;
    return font;
}

Font::~Font()
{
    if (handle != 0 && generation == Graphics::DeviceGeneration())
        Graphics::Device().DestroyTexture(handle);
}

const Glyph& Font::GetGlyph(char32_t codePoint)
{
    auto it = glyphs.find(codePoint);
    if (it != glyphs.end())
        return it->second;
    return Rasterise(codePoint);
}

const Glyph& Font::Rasterise(char32_t codePoint)
{
    Glyph glyph;
    Face* face = nullptr;
    int index = 0;
    for (auto& f : faces)
    {
        index = stbtt_FindGlyphIndex(&f->Info, static_cast<int>(codePoint));
        if (index != 0)
        {
            face = f.get();
            break;
        }
    }
    if (!face)
    {
        // Missing everywhere: draw the primary face's missing-glyph box.
        face = faces.front().get();
        index = 0;
    }
    int advance = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&face->Info, index, &advance, &lsb);
    glyph.Advance = static_cast<float>(advance) * face->Scale;

    float pixelScale = face->Scale * RasterPixels;
    int w = 0, h = 0, xoff = 0, yoff = 0;
    unsigned char* sdf = stbtt_GetGlyphSDF(&face->Info, pixelScale, index, Padding, 128,
                                           128.f / static_cast<float>(Padding), &w, &h, &xoff, &yoff);
    if (sdf && w > 0 && h > 0)
    {
        if (shelfX + w + 1 > AtlasSize)
        {
            shelfX = 1;
            shelfY += shelfHeight + 1;
            shelfHeight = 0;
        }
        if (shelfY + h + 1 > AtlasSize && !full)
        {
            full = true;
            Log::Warning("font '{}': glyph atlas full; further new characters are not drawn", name);
        }
        if (!full)
        {
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    atlas[(static_cast<std::size_t>(shelfY + y) * AtlasSize +
                           static_cast<std::size_t>(shelfX + x)) *
                              4 +
                          3] = sdf[y * w + x];
            float inv = 1.f / static_cast<float>(AtlasSize);
            glyph.UvMin = {static_cast<float>(shelfX) * inv, static_cast<float>(shelfY) * inv};
            glyph.UvMax = {static_cast<float>(shelfX + w) * inv, static_cast<float>(shelfY + h) * inv};
            glyph.Offset = {static_cast<float>(xoff) / RasterPixels,
                            -static_cast<float>(yoff) / RasterPixels};
            glyph.Size = {static_cast<float>(w) / RasterPixels, static_cast<float>(h) / RasterPixels};
            glyph.Visible = true;
            shelfX += w + 1;
            shelfHeight = std::max(shelfHeight, h);
            dirty = true;
        }
    }
    if (sdf)
        stbtt_FreeSDF(sdf, nullptr);
    return glyphs.emplace(codePoint, glyph).first->second;
}

float Font::Kerning(char32_t left, char32_t right) const
{
    const auto& f = *faces.front();
    int a = stbtt_FindGlyphIndex(&f.Info, static_cast<int>(left));
    int b = stbtt_FindGlyphIndex(&f.Info, static_cast<int>(right));
    if (a == 0 || b == 0)
        return 0.f;
    return static_cast<float>(stbtt_GetGlyphKernAdvance(&f.Info, a, b)) * f.Scale;
}

TextureHandle Font::AtlasHandle()
{
    auto& device = Graphics::Device();
    if (handle == 0 || generation != Graphics::DeviceGeneration())
    {
        handle = device.CreateTexture(AtlasSize, AtlasSize, atlas.data(), true, false);
        generation = Graphics::DeviceGeneration();
        dirty = false;
    }
    else if (dirty)
    {
        device.UpdateTexture(handle, 0, 0, AtlasSize, AtlasSize, atlas.data());
        dirty = false;
    }
    return handle;
}

namespace
{

struct LibraryState
{
    std::vector<std::string> Directories;
    std::map<std::string, std::shared_ptr<Font>, std::less<>> Cache;
};

LibraryState& Library()
{
    static LibraryState state;
    return state;
}

const std::vector<std::string>& SystemFontDirectories()
{
    static const std::vector<std::string> dirs{
        "/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/truetype/vlgothic",
        "/usr/share/fonts/truetype",        "/usr/share/fonts/opentype",
        "/usr/local/share/fonts",
    };
    return dirs;
}

} // namespace

void FontLibrary::AddSearchDirectory(std::string dir)
{
    Library().Directories.push_back(std::move(dir));
}

std::optional<std::string> FontLibrary::FindFontFile(std::string_view name)
{
    std::vector<std::string> dirs = Library().Directories;
    dirs.insert(dirs.end(), SystemFontDirectories().begin(), SystemFontDirectories().end());
    for (const auto& dir : dirs)
        for (const char* ext : {".ttf", ".otf", ".ttc"})
        {
            std::filesystem::path p = std::filesystem::path(dir) / (std::string(name) + ext);
            std::error_code ec;
            if (std::filesystem::is_regular_file(p, ec))
                return p.string();
        }
    return std::nullopt;
}

std::shared_ptr<Font> FontLibrary::Get(std::string_view name, std::string* error)
{
    auto& lib = Library();
    if (auto it = lib.Cache.find(name); it != lib.Cache.end())
        return it->second;
    auto path = FindFontFile(name);
    if (!path)
    {
        if (error)
        {
            *error = "font '" + std::string(name) + "' not found (searched";
            for (const auto& d : lib.Directories)
                *error += " " + d;
            for (const auto& d : SystemFontDirectories())
                *error += " " + d;
            *error += "); install fonts-dejavu-core and fonts-vlgothic";
        }
        return nullptr;
    }
    std::vector<std::string> paths{*path};
    if (name != JapaneseFont)
        if (auto jp = FindFontFile(JapaneseFont))
            paths.push_back(*jp);
    auto font = Font::Load(paths, error);
    if (font)
        lib.Cache.emplace(std::string(name), font);
    return font;
}

} // namespace Engine
