/*
 * Checks rendering code without opening a window: mesh data, text layout and fonts, image
 * decoding, particles, label growth, animation, draw counts and screenshot requests. Tests that
 * build scene objects first create a FrameRunner, whose Step moves time on by a fixed amount, so
 * expected counts and scales follow from the number of steps. Where input is bad, the tests expect
 * a false or empty result and, in several cases, an error text that names the font or path
 * concerned.
 */
#include <cmath>

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/testing/FrameRunner.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/Font.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Screenshot.h"
#include "engine/render/TextLayout.h"
#include "engine/render/TextMesh.h"
#include "engine/render/Texture2D.h"
#include "engine/render/Utf8.h"
#include "tests/engine/core/TempFolder.h"

using namespace Engine;

TEST(Primitives, FacesPointOutwardsAndNormalsAreUnit)
{
    // Walks the enum by number, which needs its values to run from 0 without gaps and Ring to stay
    // the last one; a shape added after Ring would not be visited.
    for (int i = 0; i <= static_cast<int>(PrimitiveType::Ring); ++i)
    {
        auto type = static_cast<PrimitiveType>(i);
        const MeshData& mesh = Primitive(type);
        ASSERT_FALSE(mesh.Indices.empty()) << ToString(type);
        ASSERT_EQ(mesh.Indices.size() % 3, 0u);
        int disagree = 0;
        for (std::size_t t = 0; t < mesh.Indices.size(); t += 3)
        {
            // The checked access throws on an index beyond the vertices, so a broken index list
            // fails the test instead of reading outside the array.
            const auto& a = mesh.Vertices.at(mesh.Indices[t]);
            const auto& b = mesh.Vertices.at(mesh.Indices[t + 1]);
            const auto& c = mesh.Vertices.at(mesh.Indices[t + 2]);
            // Corners (0, 0, 0), (1, 0, 0) and (0, 1, 0) give (0, 0, 1): the cross product points
            // at a viewer who sees them counterclockwise. Its length is twice the triangle's area.
            glm::vec3 face = glm::cross(b.Position - a.Position, c.Position - a.Position);
            if (glm::length(face) < 1e-9f)
                continue; // degenerate at the poles
            // Only the sign matters, so the three normals are summed without averaging. A sum of
            // exactly 0 counts as a disagreement too.
            if (glm::dot(face, a.Normal + b.Normal + c.Normal) <= 0.f)
                ++disagree;
        }
        EXPECT_EQ(disagree, 0) << ToString(type) << ": triangles wound against their normals get culled";
        for (const auto& v : mesh.Vertices)
            ASSERT_NEAR(glm::length(v.Normal), 1.f, 1e-4f) << ToString(type);
        EXPECT_EQ(ParsePrimitiveType(ToString(type)), type);
    }
    EXPECT_FALSE(ParsePrimitiveType("Teapot"));
}

TEST(TextLayout, AlignsWrapsAndFallsBackToTheJapaneseFace)
{
    std::string error;
    auto font = FontLibrary::Get(FontLibrary::DefaultFont, &error);
    ASSERT_TRUE(font) << error;
    auto bounds = [](const std::vector<SpriteVertex>& v)
    {
        // Starts with the limits swapped so that the first vertex replaces both. An empty list
        // would leave them that way, hence the size check before the bounds are used.
        glm::vec2 mn{1e9f}, mx{-1e9f};
        for (const auto& q : v)
        {
            mn = glm::min(mn, glm::vec2(q.Position));
            mx = glm::max(mx, glm::vec2(q.Position));
        }
        return std::pair{mn, mx};
    };
    TextRun run{"Hello"};
    std::vector<SpriteVertex> left, right, centre;
    TextLayoutSettings s;
    s.FontSize = 20.f;
    s.BoxMin = {0.f, 0.f};
    s.BoxMax = {400.f, 100.f};
    s.Alignment = TextAnchor::UpperLeft;
    LayoutText(*font, {&run, 1}, s, left);
    s.Alignment = TextAnchor::UpperRight;
    LayoutText(*font, {&run, 1}, s, right);
    s.Alignment = TextAnchor::MiddleCenter;
    auto result = LayoutText(*font, {&run, 1}, s, centre);
    // Each visible glyph is a quad of two triangles, so five letters make 30 vertices.
    ASSERT_EQ(left.size(), 5u * 6u);
    auto [lmin, lmax] = bounds(left);
    auto [rmin, rmax] = bounds(right);
    auto [cmin, cmax] = bounds(centre);
    EXPECT_NEAR(lmin.x, 0.f, 3.f);
    EXPECT_NEAR(rmax.x, 400.f, 3.f);
    EXPECT_NEAR((cmin.x + cmax.x) / 2.f, 200.f, 3.f);
    // The margin is 5 units on an em of 40, scaled to the font size: 20 * 5 / 40 = 2.5. A quad may
    // therefore reach 102.5 in a box whose top is at 100.
    EXPECT_LE(lmax.y, 100.f + 20.f * 5.f / 40.f + 1e-3f); // glyph quads carry the distance-field margin
    // Looser than the horizontal check, because "Hello" has ascenders but no descenders and its
    // shapes need not be centred on the line.
    EXPECT_NEAR((cmin.y + cmax.y) / 2.f, 50.f, 6.f);
    EXPECT_EQ(result.Lines, 1);

    // Wrapping at words, and between any two Japanese characters.
    TextRun words{"one two three four five six"};
    std::vector<SpriteVertex> wrapped;
    s.Wrap = true;
    // At font size 20 the box is three ems wide, too narrow for the six words on one or two lines.
    s.BoxMax = {60.f, 100.f};
    auto w = LayoutText(*font, {&words, 1}, s, wrapped);
    EXPECT_GE(w.Lines, 4);
    EXPECT_LE(w.Size.x, 60.f + 1e-3f);
    TextRun japanese{"日本語の文章を折り返して表示する"};
    std::vector<SpriteVertex> jp;
    auto j = LayoutText(*font, {&japanese, 1}, s, jp);
    EXPECT_GT(j.Lines, 1);
    // The text has 16 characters and no spaces, so 96 vertices are expected; a character that
    // produced no quad would lower the count.
    EXPECT_EQ(jp.size(), Utf8::CountCodePoints(japanese.Text) * 6)
        << "every Japanese glyph found in the fallback face";

    // Two runs keep their colours.
    TextRun runs[] = {{"AB", {1, 0, 0, 1}}, {"C", {0, 0, 1, 1}}};
    std::vector<SpriteVertex> coloured;
    LayoutText(*font, runs, s, coloured);
    // Three letters from two runs give 18 vertices in text order, so the first belongs to the red
    // run and the last to the blue one.
    ASSERT_EQ(coloured.size(), 18u);
    EXPECT_EQ(coloured.front().Color, glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(coloured.back().Color, glm::vec4(0, 0, 1, 1));

    EXPECT_FALSE(FontLibrary::Get("NoSuchFont", &error));
    EXPECT_NE(error.find("NoSuchFont"), std::string::npos);
}

// A fallback face is read only when a glyph is first missing from the faces
// before it; one that is no font is skipped then, and one that does not
// exist fails the load at once.
TEST(Font, FallbackFacesAreReadWhenAGlyphFirstNeedsThem)
{
    auto latin = FontLibrary::FindFontFile(FontLibrary::DefaultFont);
    auto japanese = FontLibrary::FindFontFile(FontLibrary::JapaneseFont);
    ASSERT_TRUE(latin && japanese);
    Engine::Testing::TempFolder folder("quorl-font");
    // The file exists but holds no font data, so the load accepts it and the fault can show only
    // when the face is opened.
    const std::string notAFont = folder.Write("broken.ttf", "not a font").string();

    struct Case
    {
        std::string Fallback;
        std::size_t FacesAfterJapanese;
    };
    // The same steps run with a usable fallback, which raises the count to 2, and with the broken
    // one, which is passed over and leaves it at 1.
    for (const Case& c : {Case{*japanese, 2}, Case{notAFont, 1}})
    {
        SCOPED_TRACE(c.Fallback);
        std::string error;
        auto font = Font::Load({*latin, c.Fallback}, &error);
        ASSERT_TRUE(font) << error;
        EXPECT_EQ(font->OpenedFaceCount(), 1u);
        EXPECT_TRUE(font->GetGlyph('A').Visible);
        EXPECT_EQ(font->OpenedFaceCount(), 1u) << "a Latin glyph needs no fallback";
        // Found in the Japanese face, or drawn as the primary's missing-glyph box.
        EXPECT_TRUE(font->GetGlyph(U'\u65E5').Visible);
        // Visibility alone cannot tell the two cases apart, since the missing-glyph box is visible
        // as well; the number of opened faces can.
        EXPECT_EQ(font->OpenedFaceCount(), c.FacesAfterJapanese);
    }

    std::string error;
    // No glyph is requested here, so the missing path has to be noticed by the load itself.
    EXPECT_FALSE(Font::Load({*latin, (folder.Path() / "missing.ttf").string()}, &error));
    EXPECT_NE(error.find("missing.ttf"), std::string::npos) << error;
}

TEST(Utf8, DecodesAndReplacesMalformedBytes)
{
    // The characters take 1, 2, 3 and 4 bytes, so every UTF-8 length occurs once: 10 bytes, 4 code
    // points.
    EXPECT_EQ(Utf8::CountCodePoints("aé日😀"), 4u);
    // 0xff can never occur in UTF-8, and 0xe6 opens a three-byte sequence of which only the second
    // byte follows.
    std::string bad = "a\xff\xe6\x97";
    std::size_t pos = 0;
    EXPECT_EQ(Utf8::Next(bad, pos), U'a');
    EXPECT_EQ(Utf8::Next(bad, pos), 0xFFFDu);
    EXPECT_EQ(Utf8::Next(bad, pos), 0xFFFDu); // truncated sequence
    // The position went 0, 1, 2, 4: the cut-off sequence is consumed whole and yields one
    // replacement, and a loop up to the string's end terminates.
    EXPECT_EQ(pos, bad.size());
}

TEST(Texture2D, DecodesPngBytesBottomRowFirstAndReportsBadBytes)
{
    // 2×2 PNG: top row red, green; bottom row blue, white.
    const unsigned char rgba[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    std::vector<std::uint8_t> png;
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size)
        {
            // Appends what it is given, so it works however many pieces the encoder delivers the
            // file in.
            auto* out = static_cast<std::vector<std::uint8_t>*>(ctx);
            out->insert(out->end(), static_cast<std::uint8_t*>(data),
                        static_cast<std::uint8_t*>(data) + size);
        },
        &png, 2, 2, 4, rgba, 8);
    std::string error;
    auto tex = Texture2D::FromBytes(png, "tiles.png", &error);
    ASSERT_TRUE(tex) << error;
    EXPECT_EQ(tex->Width(), 2);
    // PNG stores the top row first while y = 0 here is the bottom row, so the blue pixel, third in
    // the source array, comes out at (0, 0).
    EXPECT_EQ(tex->GetPixel(0, 0), glm::vec4(0, 0, 1, 1)); // bottom left
    EXPECT_EQ(tex->GetPixel(0, 1), glm::vec4(1, 0, 0, 1)); // top left
    // Valid columns are 0 and 1, so x = 2 is the first one outside.
    EXPECT_THROW(tex->GetPixel(2, 0), std::out_of_range);

    std::vector<std::uint8_t> junk{1, 2, 3, 4, 5};
    EXPECT_FALSE(Texture2D::FromBytes(junk, "junk", &error));
    EXPECT_FALSE(tex->LoadImage(junk, &error));
    EXPECT_EQ(tex->Width(), 2) << "a failed load keeps the texture";
    EXPECT_FALSE(Texture2D::FromFile("/no/such/image.png", &error));
    EXPECT_NE(error.find("/no/such/image.png"), std::string::npos);
    EXPECT_FALSE(TextureLibrary::Find("missing-texture", "Ball"));
}

TEST(ParticleSystem, BurstsContinuousEmissionStopAndRestart)
{
    Testing::FrameRunner runner(0.1f);
    auto* go = GameObject::Create("Confetti");
    auto* ps = go->AddComponent<ParticleSystem>();
    // Pairs of time in seconds and particle count: 30 at the start and 10 after half a second.
    ps->Bursts = {{0.f, 30}, {0.5f, 10}};
    ps->StartLifetime = 1.f;
    ps->Duration = 1.f;
    EXPECT_FALSE(ps->IsPlaying());
    ps->Play();
    runner.Step();
    EXPECT_EQ(ps->ParticleCount(), 30);
    // Five more steps of 0.1 s carry it past the second burst. The first 30 live for 1 s and are
    // still there, so 30 + 10 = 40.
    runner.Step(5);
    EXPECT_EQ(ps->ParticleCount(), 40);
    // Two more seconds outlast both the duration and the second burst, whose particles die about
    // 1.5 s after the start.
    runner.Step(20);
    EXPECT_FALSE(ps->IsPlaying()) << "ended and every particle died";
    EXPECT_EQ(ps->ParticleCount(), 0);

    ps->Bursts.clear();
    ps->RateOverTime = 20.f;
    ps->Loop = true;
    ps->Play();
    runner.Step(10); // 1 s at 20/s
    // With a lifetime of 1 s, 20 per second settles at about 20 alive. The margin of 2 is what one
    // step of 0.1 s emits.
    EXPECT_NEAR(ps->ParticleCount(), 20, 2);
    // Stop ends the emission but not the particles, so IsPlaying turns false only once the last of
    // them has died.
    ps->Stop();
    EXPECT_TRUE(ps->IsPlaying()) << "live particles finish";
    runner.Step(20);
    EXPECT_FALSE(ps->IsPlaying());

    ps->RateOverTime = 0.f;
    ps->Bursts = {{0.f, 5}};
    ps->Restart();
    runner.Step();
    EXPECT_EQ(ps->ParticleCount(), 5);
    ps->Restart();
    // The burst at time 0 comes with the next step, not from Restart itself, so the count right
    // after the call is 0.
    EXPECT_EQ(ps->ParticleCount(), 0) << "restart clears";
    ps->MaxParticles = 3;
    // Emit acts at once, without a step, and stops at the cap: 3 of the 10 appear.
    ps->Emit(10);
    EXPECT_EQ(ps->ParticleCount(), 3);
}

// Paper confetti: each card tumbles about its own axis at its own speed, and
// air drag slows the fall below a free fall's.
TEST(ParticleSystem, PaperCardsTumbleAndFlutterDown)
{
    Testing::FrameRunner runner(0.05f);
    auto* ps = GameObject::Create("Paper")->AddComponent<ParticleSystem>();
    ps->Paper = true;
    ps->Drag = 2.f;
    // With no starting speed, any velocity measured later comes from the fall alone.
    ps->StartSpeed = 0.f;
    ps->StartLifetime = 5.f;
    ps->Emit(20);
    std::vector<float> angles;
    for (const auto& p : ps->Particles())
    {
        EXPECT_NEAR(glm::length(p.Axis), 1.f, 1e-4f);
        EXPECT_NE(p.Spin, 0.f);
        angles.push_back(p.Angle);
    }
    // Advances the system directly by one second. Lifetimes of 5 s keep all 20 cards alive, so
    // index i still means the same card when the angles are compared.
    ps->Simulate(1.f);
    for (std::size_t i = 0; i < angles.size(); ++i)
        EXPECT_NE(ps->Particles()[i].Angle, angles[i]) << "card " << i << " does not turn";
    // A free fall reaches 9.81 m/s after one second; the drag keeps it far below.
    EXPECT_LT(-ps->Particles()[0].Velocity.y, 5.f);
    // The lower limit shows that the card does fall, and is not held in place by the drag.
    EXPECT_GT(-ps->Particles()[0].Velocity.y, 1.f);
}

// A far label grows until its em covers MinPixelHeight pixels; a near one
// keeps its world size.
TEST(TextMesh, FarLabelsKeepTheirSizeOnScreen)
{
    Testing::FrameRunner runner;
    auto* cam = GameObject::Create("Camera")->AddComponent<Camera>();
    cam->FieldOfView = 60.f;
    auto* label = GameObject::Create("Label")->AddComponent<TextMesh>();
    label->SetFontSize(0.3f);
    label->MinPixelHeight = 20.f;
    const glm::mat4 viewProj = cam->ProjectionMatrix() * cam->ViewMatrix();
    // The view spans 2 * tan(30°) = 1.155 units at depth 1, so one of 960 pixels covers about
    // 0.0012 units.
    const float perPixel = 2.f * std::tan(glm::radians(30.f)) / 960.f; // world units per pixel at depth 1
    for (float depth : {2.f, 10.f, 30.f, 60.f})
    {
        const glm::vec3 at = cam->GetTransform()->Position() + cam->GetTransform()->Forward() * depth;
        const float growth = label->ScreenGrowth(at, viewProj, 960);
        const float pixels = 0.3f * growth / (perPixel * depth);
        // Without growth the label would cover about 125 pixels at depth 2, 25 at 10, 8.3 at 30
        // and 4.2 at 60. The first two keep a factor of 1; the others need about 2.4 and 4.8 to
        // reach 20.
        if (0.3f / (perPixel * depth) >= 20.f)
            EXPECT_FLOAT_EQ(growth, 1.f) << depth;
        else
            EXPECT_NEAR(pixels, 20.f, 0.05f) << depth;
    }
    // A minimum of 0 switches the growth off, even at the depth that needed a factor of 4.8
    // before.
    label->MinPixelHeight = 0.f;
    EXPECT_FLOAT_EQ(label->ScreenGrowth(cam->GetTransform()->Forward() * 60.f, viewProj, 960), 1.f);
}

TEST(Animator, PlayRestartsTheStateFromItsFirstFrame)
{
    Testing::FrameRunner runner(0.05f);
    auto* go = GameObject::Create("Ball");
    // A base scale other than 1 shows whether the pop multiplies the object's own scale or
    // replaces it.
    go->GetTransform()->SetLocalScale(glm::vec3(2.f));
    auto* animator = go->AddComponent<Animator>();
    animator->States.push_back(AnimatorState::ScalePop("Pop", 0.2f, 1.5f));
    runner.Step();
    EXPECT_FALSE(animator->Play("Missing"));
    ASSERT_TRUE(animator->Play("Pop"));
    EXPECT_FLOAT_EQ(go->GetTransform()->LocalScale().x, 2.f);
    float peak = 0.f;
    // Two steps of 0.05 s reach the middle of the 0.2 s pop, where the scale is near its top of 2
    // * 1.5 = 3.
    for (int i = 0; i < 2; ++i)
    {
        runner.Step();
        peak = std::max(peak, go->GetTransform()->LocalScale().x);
    }
    // Restart in the middle: back to the first frame, and the base scale is not compounded.
    ASSERT_TRUE(animator->Play("Pop"));
    EXPECT_EQ(animator->StateTime(), 0.f);
    // If the restart took the enlarged scale as its new base, this would be near 3 and the next
    // pop would climb towards 4.5.
    EXPECT_FLOAT_EQ(go->GetTransform()->LocalScale().x, 2.f);
    runner.Step(10);
    EXPECT_GT(peak, 2.6f);
    EXPECT_FALSE(animator->IsPlaying());
    EXPECT_FLOAT_EQ(go->GetTransform()->LocalScale().x, 2.f);
}

TEST(RenderPipeline, DrawCallsFollowVisibleObjectsNotFrames)
{
    Testing::FrameRunner runner;
    // The null device draws nothing, but the pipeline still counts its draw calls, so no window is
    // needed.
    Graphics::SetDevice(nullptr);
    auto* cam = GameObject::Create("Camera")->AddComponent<Camera>();
    cam->GetTransform()->SetPosition({0.f, 0.f, -10.f});
    std::vector<GameObject*> balls;
    for (int i = 0; i < 5; ++i)
    {
        auto* go = GameObject::Create("Ball");
        go->GetTransform()->SetPosition({static_cast<float>(i) - 2.f, 0.f, 0.f});
        go->AddComponent<MeshRenderer>()->SetPrimitive(PrimitiveType::Sphere);
        balls.push_back(go);
    }
    auto* behind = GameObject::Create("Behind the camera");
    // The camera stands at z = -10 and sees the balls at z = 0, so an object at -20 is behind it
    // and must add no draw call.
    behind->GetTransform()->SetPosition({0.f, 0.f, -20.f});
    behind->AddComponent<MeshRenderer>();
    auto drawCalls = [&]
    {
        runner.Step();
        RenderPipeline::RenderScene();
        return RenderPipeline::LastFrameStats().DrawCalls;
    };
    EXPECT_EQ(drawCalls(), 5);
    // The second frame must give 5 again and not 10: the statistics describe the last frame only.
    EXPECT_EQ(drawCalls(), 5);
    balls[0]->SetActive(false);
    EXPECT_EQ(drawCalls(), 4);
    auto* label = GameObject::Create("Label")->AddComponent<TextMesh>();
    label->SetText("8");
    EXPECT_EQ(drawCalls(), 5) << "labels batch into one draw";
    auto* label2 = GameObject::Create("Label2")->AddComponent<TextMesh>();
    label2->SetText("16");
    // Four balls remain active and the two labels share one draw: 4 + 1 = 5, as with a single
    // label.
    EXPECT_EQ(drawCalls(), 5);
}

TEST(Screenshot, ParsesFrameAndFile)
{
    std::string error;
    auto r = Screenshot::Parse("120:out/shot.png", &error);
    ASSERT_TRUE(r) << error;
    EXPECT_EQ(r->Frame, 120);
    EXPECT_EQ(r->File, "out/shot.png");
    // In turn: no colon, no frame number, no file name, a frame that is not a number, and a
    // negative frame.
    for (const char* bad : {"shot.png", ":a.png", "12:", "x1:a.png", "-3:a.png"})
        EXPECT_FALSE(Screenshot::Parse(bad, &error)) << bad;
    // The four bytes match one RGBA pixel, so only the missing directory can make the write fail.
    EXPECT_FALSE(Screenshot::WritePng("/no/such/dir/a.png", 1, 1, {0, 0, 0, 255}, &error));
    EXPECT_NE(error.find("/no/such/dir/a.png"), std::string::npos);
}
