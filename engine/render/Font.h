#pragma once
// Fonts for UI text and 3D labels: TrueType faces rasterised on demand into a
// signed-distance glyph atlas (crisp at any size, cheap bold), with fallback
// faces for glyphs the first face lacks (Japanese), each read only when a
// glyph is first looked for in it. Laying text out needs only glyph metrics
// and atlas places; the distance fields are drawn when the atlas is next
// uploaded to a device that draws pixels, glyph by glyph straight into the
// texture, so headless runs never draw them and no copy of the atlas is kept
// in memory.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/GraphicsDevice.h"

namespace Engine
{

// Metrics in em units (multiply by the font size); y up from the baseline.
struct Glyph
{
    glm::vec2 UvMin{0.f};  // atlas corner of the glyph's top-left
    glm::vec2 UvMax{0.f};  // bottom-right
    glm::vec2 Offset{0.f}; // top-left corner relative to the pen on the baseline
    glm::vec2 Size{0.f};
    float Advance = 0.f;
    bool Visible = false;
};

class Font
{
public:
    // Loads the faces in order (first is primary). Nullptr and `error` when
    // a file is missing or the primary is not a font; a fallback that turns
    // out not to be one is logged and skipped when first needed.
    static std::shared_ptr<Font> Load(const std::vector<std::string>& paths, std::string* error);
    ~Font();

    const std::string& Name() const { return name; }
    const Glyph& GetGlyph(char32_t codePoint);
    float Kerning(char32_t left, char32_t right) const;
    float Ascent() const { return ascent; }
    float Descent() const { return descent; } // negative
    float LineHeight() const { return ascent - descent + lineGap; }

    // The atlas texture, with any new glyphs rasterised and uploaded.
    TextureHandle AtlasHandle();
    // Glyphs placed in the atlas but not rasterised yet.
    std::size_t PendingGlyphCount() const { return placed.size() - rasterised; }
    // Faces read so far (the primary, and fallbacks once a glyph was looked for in them).
    std::size_t OpenedFaceCount() const { return faces.size(); }
    static constexpr int AtlasSize = 1024;
    // Distance-field glyphs: the shader's edge is at 0.5.
    static constexpr float EdgeValue = 0.5f;

    struct Face; // an opened font file, shared by the fonts that use it

private:
    // A glyph with an atlas place; its distance field is drawn into the texture.
    struct PlacedGlyph
    {
        const Face* GlyphFace;
        int Index;
        int X, Y, Width, Height;
    };
    Font() = default;
    static std::shared_ptr<const Face> OpenFace(const std::string& path, std::string* error);
    const Glyph& Place(char32_t codePoint);
    // The face that has the glyph (its index in `index`), opening fallbacks
    // in order as needed; nullptr when none has it.
    const Face* FindFace(char32_t codePoint, int& index);
    // Draws the glyphs from `from` on into the texture.
    void Rasterise(std::size_t from);

    std::string name;
    std::vector<std::shared_ptr<const Face>> faces;
    std::vector<std::string> unopened; // fallback files not read yet, in order
    float ascent = 0.8f, descent = -0.2f, lineGap = 0.f;
    std::unordered_map<char32_t, Glyph> glyphs;
    std::vector<PlacedGlyph> placed; // every glyph with a place, in placing order
    std::size_t rasterised = 0;      // of them drawn into the current texture
    int shelfX = 1, shelfY = 1, shelfHeight = 0;
    bool full = false;
    TextureHandle handle = 0;
    std::uint64_t generation = 0;
};

// Installed fonts by name: "DejaVuSans", "DejaVuSans-Bold", "VL-Gothic", …
// Every font gets the Japanese-capable face as fallback.
struct FontLibrary
{
    // Directories searched first (e.g. content/Fonts).
    static void AddSearchDirectory(std::string dir);
    // Path of a font file by name, searched in the added directories then the
    // Debian font folders.
    static std::optional<std::string> FindFontFile(std::string_view name);
    // Cached; nullptr with `error` naming the font and the places searched.
    static std::shared_ptr<Font> Get(std::string_view name, std::string* error = nullptr);
    static constexpr const char* DefaultFont = "DejaVuSans";
    static constexpr const char* DefaultBoldFont = "DejaVuSans-Bold";
    static constexpr const char* JapaneseFont = "VL-Gothic-Regular";
};

} // namespace Engine
