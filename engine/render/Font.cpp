/*
 * Turns font files into glyph metrics and a distance-field atlas texture. GetGlyph measures a
 * character once, reserves its place in the atlas and caches the result; AtlasHandle later draws
 * the places still waiting into the texture, so a frame's glyphs must be looked up before it asks
 * for the handle. Places outlive the texture, which lets a new graphics device be filled again
 * from them. FontLibrary finds files by name and keeps each loaded font, while fonts that use the
 * same file share its opened face.
 */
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

// Info keeps a pointer into Data, so Data must stay unchanged once the font is set up, and a Face
// is shared by pointer, not copied.
struct Font::Face
{
    std::vector<unsigned char> Data;
    stbtt_fontinfo Info{};
    float Scale = 1.f; // font units → em
};

namespace
{

// Opened faces by file: read-only once set up, so fonts that share a file
// (every font's Japanese fallback) share one copy of its bytes.
std::map<std::string, std::weak_ptr<const Font::Face>, std::less<>>& OpenFaces()
{
    // Weak entries: the fonts own the faces, and an entry whose face is gone is replaced when its
    // path is opened again.
    static std::map<std::string, std::weak_ptr<const Font::Face>, std::less<>> faces;
    return faces;
}

} // namespace

std::shared_ptr<const Font::Face> Font::OpenFace(const std::string& path, std::string* error)
{
    auto& open = OpenFaces();
    if (auto it = open.find(path); it != open.end())
        if (auto face = it->second.lock())
            return face;
    auto face = std::make_shared<Face>();
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
    {
        if (error)
            *error = "cannot open font file '" + path + "'";
        return nullptr;
    }
    const std::streamoff size = in.tellg();
    in.seekg(0);
    face->Data.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
    in.read(reinterpret_cast<char*>(face->Data.data()), static_cast<std::streamsize>(face->Data.size()));
    // A short read or an empty file gives -1 and fails below like a file of another kind. Index 0
    // takes the first font of a collection.
    int offset = in && !face->Data.empty() ? stbtt_GetFontOffsetForIndex(face->Data.data(), 0) : -1;
    if (offset < 0 || !stbtt_InitFont(&face->Info, face->Data.data(), offset))
    {
        if (error)
            *error = "'" + path + "' is not a TrueType font";
        return nullptr;
    }
    int a = 0, d = 0, g = 0;
    stbtt_GetFontVMetrics(&face->Info, &a, &d, &g);
    // d is negative, so an em here is the full height from ascent to descent: 1900 and -500 give
    // 1/2400, and for the primary face Ascent() - Descent() comes to 1.
    face->Scale = 1.f / static_cast<float>(a - d);
    open[path] = face;
    return face;
}

std::shared_ptr<Font> Font::Load(const std::vector<std::string>& paths, std::string* error)
{
    if (paths.empty())
    {
        if (error)
            *error = "no font files given";
        return nullptr;
    }
    std::shared_ptr<Font> font(new Font());
    auto face = OpenFace(paths.front(), error);
    if (!face)
        return nullptr;
    int a = 0, d = 0, g = 0;
    stbtt_GetFontVMetrics(&face->Info, &a, &d, &g);
    font->ascent = static_cast<float>(a) * face->Scale;
    font->descent = static_cast<float>(d) * face->Scale;
    font->lineGap = static_cast<float>(g) * face->Scale;
    font->name = std::filesystem::path(paths.front()).stem().string();
    font->faces.push_back(std::move(face));
    // Fallbacks (a Japanese face is megabytes) are read when a glyph is first
    // missing from the faces before them; that they exist is checked now.
    for (std::size_t i = 1; i < paths.size(); ++i)
    {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(paths[i], ec))
        {
            if (error)
                *error = "cannot open font file '" + paths[i] + "'";
            return nullptr;
        }
        font->unopened.push_back(paths[i]);
    }
    return font;
}

Font::~Font()
{
    // A handle means something only to the device generation that made it; on a later device the
    // number could name another texture.
    if (handle != 0 && generation == Graphics::DeviceGeneration())
        Graphics::Device().DestroyTexture(handle);
}

// The reference stays valid as more glyphs are added, because unordered_map does not move its
// elements.
const Glyph& Font::GetGlyph(char32_t codePoint)
{
    auto it = glyphs.find(codePoint);
    if (it != glyphs.end())
        return it->second;
    return Place(codePoint);
}

// Walks the opened faces first and opens the next fallback only on running past them. Faces are
// never removed, so the plain pointers kept in placed stay valid as long as the font.
const Font::Face* Font::FindFace(char32_t codePoint, int& index)
{
    for (std::size_t i = 0;; ++i)
    {
        if (i == faces.size())
        {
            if (unopened.empty())
                return nullptr;
            std::string path = std::move(unopened.front());
            unopened.erase(unopened.begin());
            std::string error;
            auto face = OpenFace(path, &error);
            if (!face)
            {
                Log::Error("font '{}': fallback skipped: {}", name, error);
                // Cancels the loop's ++i, so the next unopened file is tried for the same slot; i
                // is at least 1 here, as Load puts the primary in faces.
                --i;
                continue;
            }
            faces.push_back(std::move(face));
        }
        index = stbtt_FindGlyphIndex(&faces[i]->Info, static_cast<int>(codePoint));
        if (index != 0)
            return faces[i].get();
    }
}

// The result is cached even when there is nothing to draw: a space, or a character that comes
// after the atlas filled up, keeps its advance and stays invisible, so the text's spacing holds.
const Glyph& Font::Place(char32_t codePoint)
{
    Glyph glyph;
    int index = 0;
    const Face* face = FindFace(codePoint, index);
    if (!face)
    {
        // Missing everywhere: draw the primary face's missing-glyph box.
        face = faces.front().get();
        index = 0;
    }
    int advance = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&face->Info, index, &advance, &lsb);
    glyph.Advance = static_cast<float>(advance) * face->Scale;

    // The distance field's box: the glyph's pixel box grown by the padding,
    // exactly as stbtt_GetGlyphSDF sizes it (an empty box has no field).
    float pixelScale = face->Scale * RasterPixels;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBoxSubpixel(&face->Info, index, pixelScale, pixelScale, 0.f, 0.f, &x0, &y0, &x1, &y1);
    if (x0 != x1 && y0 != y1)
    {
        int w = x1 - x0 + 2 * Padding, h = y1 - y0 + 2 * Padding;
        int xoff = x0 - Padding, yoff = y0 - Padding;
        // Places keep a free texel on every side (the first at 1, 1): each
        // glyph is drawn with a clear border, so filtering at its edges
        // reads only texels that were written.
        if (shelfX + w + 1 > AtlasSize)
        {
            // The shelf has no room left, as with x 1000 and width 30 (1031 > 1024): start a new
            // one below the tallest glyph of this one.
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
            placed.push_back({face, index, shelfX, shelfY, w, h});
            float inv = 1.f / static_cast<float>(AtlasSize);
            glyph.UvMin = {static_cast<float>(shelfX) * inv, static_cast<float>(shelfY) * inv};
            glyph.UvMax = {static_cast<float>(shelfX + w) * inv, static_cast<float>(shelfY + h) * inv};
            // stb's y runs down from the baseline, hence the changed sign: a top at -35 pixels is
            // 0.875 em up.
            glyph.Offset = {static_cast<float>(xoff) / RasterPixels,
                            -static_cast<float>(yoff) / RasterPixels};
            glyph.Size = {static_cast<float>(w) / RasterPixels, static_cast<float>(h) / RasterPixels};
            glyph.Visible = true;
            shelfX += w + 1;
            shelfHeight = std::max(shelfHeight, h);
        }
    }
    return glyphs.emplace(codePoint, glyph).first->second;
}

void Font::Rasterise(std::size_t from)
{
    auto& device = Graphics::Device();
    std::vector<std::uint8_t> pixels;
    for (std::size_t i = from; i < placed.size(); ++i)
    {
        const PlacedGlyph& p = placed[i];
        // The field and a one-texel clear border around it.
        const int w = p.Width + 2, h = p.Height + 2;
        pixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
        float pixelScale = p.GlyphFace->Scale * RasterPixels;
        int sw = 0, sh = 0, xoff = 0, yoff = 0;
        // The outline is 128, about EdgeValue of a byte's range, and each texel outward takes off
        // 128 / 5 = 25.6: two texels out is about 76, and the field reaches 0 at the padding's
        // edge.
        unsigned char* sdf = stbtt_GetGlyphSDF(&p.GlyphFace->Info, pixelScale, p.Index, Padding, 128,
                                               128.f / static_cast<float>(Padding), &sw, &sh, &xoff, &yoff);
        // Place has already fixed the size and handed out UVs for it, so a field of another size
        // would not fit.
        if (sdf && sw == p.Width && sh == p.Height)
        {
            for (int y = 0; y < sh; ++y)
                for (int x = 0; x < sw; ++x)
                    pixels.at(static_cast<std::size_t>(y + 1) * static_cast<std::size_t>(w) +
                              static_cast<std::size_t>(x + 1)) = sdf[y * sw + x];
        }
        else if (sdf)
            Log::Error("font '{}': glyph {} rasterised at {}x{}, placed at {}x{}; left blank", name, p.Index,
                       sw, sh, p.Width, p.Height);
        if (sdf)
            stbtt_FreeSDF(sdf, nullptr);
        // Uploaded even when blank, which clears the place. Neighbours on a shelf share the border
        // texel between them, and both write 0 to it.
        device.UpdateTexture(handle, p.X - 1, p.Y - 1, w, h, pixels.data());
    }
    rasterised = placed.size();
}

// Only the primary face is asked; a pair with a character it lacks gets no kerning.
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
    const bool fresh = handle == 0 || generation != Graphics::DeviceGeneration();
    if (fresh)
    {
        // Distances in alpha, one byte a texel; only the glyphs' places are
        // ever written and read.
        handle = device.CreateAlphaTexture(AtlasSize, AtlasSize, nullptr, true);
        generation = Graphics::DeviceGeneration();
        // Nothing is drawn in a new texture yet, so every placed glyph is due again; their UVs do
        // not change.
        rasterised = 0;
    }
    // Nothing is drawn on a device without pixels: the texture is a name only,
    // the glyphs stay undrawn.
    if (device.DrawsPixels() && rasterised < placed.size())
        Rasterise(rasterised);
    return handle;
}

namespace
{

struct LibraryState
{
    std::vector<std::string> Directories;
    // Keeps loaded fonts for the life of the program; less<> lets find take a string_view without
    // building a string.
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

// Affects only later lookups: a font already in the cache stays as it was loaded.
void FontLibrary::AddSearchDirectory(std::string dir)
{
    Library().Directories.push_back(std::move(dir));
}

std::optional<std::string> FontLibrary::FindFontFile(std::string_view name)
{
    std::vector<std::string> dirs = Library().Directories;
    dirs.insert(dirs.end(), SystemFontDirectories().begin(), SystemFontDirectories().end());
    // Directories come before extensions, so an .otf in an added directory wins over a .ttf in a
    // system one. Subfolders are not entered.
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
    // The Japanese face is not its own fallback, and when it is not installed the font loads
    // without one.
    if (name != JapaneseFont)
        if (auto jp = FindFontFile(JapaneseFont))
            paths.push_back(*jp);
    auto font = Font::Load(paths, error);
    // Failures are not cached, so a later call searches again.
    if (font)
        lib.Cache.emplace(std::string(name), font);
    return font;
}

} // namespace Engine
