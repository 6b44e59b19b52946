// Textures stored in bundles load through the "Texture2D" asset type that the
// render module registers.
#include <gtest/gtest.h>

#include <stb_image_write.h>

#include "engine/bundle/AssetBundle.h"
#include "engine/bundle/AssetBundleBuilder.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Texture2D.h"

using namespace Engine;

namespace
{

// Encodes the pixels into an in-memory PNG. The encoder gets a bare pointer and no length, so the
// vector must hold width * height * 4 bytes, with the top row first and width * 4 bytes per row.
std::vector<std::uint8_t> Png(int width, int height, const std::vector<std::uint8_t>& rgbaTopDown)
{
    std::vector<std::uint8_t> png;
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size)
        {
            // The context pointer is the png vector handed over below. Appending keeps the result
            // whole however many pieces the encoder delivers.
            auto* out = static_cast<std::vector<std::uint8_t>*>(ctx);
            out->insert(out->end(), static_cast<std::uint8_t*>(data),
                        static_cast<std::uint8_t*>(data) + size);
        },
        &png, width, height, 4, rgbaTopDown.data(), width * 4);
    return png;
}

TEST(TextureAsset, TexturesLoadFromABundleAndBadImagesSayWhich)
{
    // The asset type has to be registered before LoadAsset asks for a "Texture2D".
    RenderPipeline::Register();
    // 2×1: red, then half-transparent green.
    const auto png = Png(2, 1, {255, 0, 0, 255, 0, 255, 0, 128});
    const auto bytes = AssetBundleBuilder("ui/icons")
                           .AddAsset("Icons/star", "Texture2D", png)
                           .AddAsset("Icons/broken", "Texture2D", {1, 2, 3, 4})
                           .Build();
    auto opened = AssetBundle::LoadFromMemory(bytes, "icons.bundle");
    ASSERT_TRUE(opened) << opened.Error;

    auto star = opened.Bundle->LoadAsset<Texture2D>("Icons/star");
    ASSERT_TRUE(star) << opened.Bundle->LastError();
    // The texture's name is the last part of its key, without the "Icons/" folder.
    EXPECT_EQ(star->Name(), "star");
    EXPECT_EQ(star->Width(), 2);
    EXPECT_EQ(star->Height(), 1);
    EXPECT_EQ(star->GetPixel(0, 0), glm::vec4(1, 0, 0, 1));
    // An alpha byte of 128 reads back as 128/255, about 0.502, so the expected value is not
    // written as 0.5.
    EXPECT_EQ(star->GetPixel(1, 0), glm::vec4(0, 1, 0, 128.f / 255.f));
    EXPECT_EQ(opened.Bundle->LoadAsset<Texture2D>("Icons/star"), star); // loaded once

    // A failed load yields a null result rather than an exception, and the reason is then read
    // from the bundle's LastError.
    EXPECT_FALSE(opened.Bundle->LoadAsset<Texture2D>("Icons/broken"));
    const std::string& error = opened.Bundle->LastError();
    EXPECT_NE(error.find("Icons/broken"), std::string::npos) << error;
    EXPECT_NE(error.find("not a PNG or JPEG"), std::string::npos) << error;
}

} // namespace

// A made texture is drawn the first time it is asked for, once, and is then
// found like an added one; adding either kind under a name replaces the other.
TEST(TextureLibrary, MadeTexturesAreDrawnWhenFirstAskedForAndOnce)
{
    int made = 0;
    // Every call counts itself and builds a new texture, so both the counter and pointer
    // comparison reveal a second drawing. The 16 bytes are 2 * 2 pixels of 4 channels.
    auto maker = [&made]
    {
        ++made;
        auto texture = std::make_shared<Texture2D>();
        texture->SetPixels(2, 2, std::vector<std::uint8_t>(16, 255));
        return texture;
    };
    TextureLibrary::AddMade("test/made", maker);
    EXPECT_EQ(made, 0) << "nothing drawn before it is asked for";
    auto first = TextureLibrary::Find("test/made", "test");
    ASSERT_TRUE(first);
    EXPECT_EQ(TextureLibrary::Find("test/made", "test"), first);
    EXPECT_EQ(made, 1);

    auto added = std::make_shared<Texture2D>();
    TextureLibrary::AddMade("test/replaced", maker);
    // This replaces the maker before anyone has asked for the name, so that maker is dropped
    // without running.
    TextureLibrary::Add("test/replaced", added);
    EXPECT_EQ(TextureLibrary::Find("test/replaced", "test"), added);
    TextureLibrary::AddMade("test/replaced", maker);
    EXPECT_NE(TextureLibrary::Find("test/replaced", "test"), added);
    // One drawing for "test/made" and one for the second maker under "test/replaced". A count of 3
    // would mean that the replaced maker ran too.
    EXPECT_EQ(made, 2);
}
