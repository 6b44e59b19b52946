// The developer GUI headless: overlay logic runs and reacts to scripted
// mouse input with nothing drawn.
#include <stdexcept>
#include <utility>

#include <gtest/gtest.h>
#include <imgui.h>

#include "engine/core/FrameHooks.h"
#include "engine/core/Module.h"
#include "engine/gui/DevGui.h"
#include "engine/gui/GuiDrawKey.h"
#include "engine/render/GraphicsDevice.h"

using namespace Engine::Gui;

// Each test gets its own Start and Stop pair. The scripted mouse is cleared before Stop, so a
// pointer position set by one test is not carried into the next.
class DevGuiHeadless : public ::testing::Test
{
protected:
    void SetUp() override { DevGui::Start(); }
    void TearDown() override
    {
        DevGui::SetScriptedMouse(std::nullopt);
        DevGui::Stop();
    }
};

TEST_F(DevGuiHeadless, CallbacksRunInOrderAndButtonsTakeScriptedClicks)
{
    ASSERT_TRUE(DevGui::IsActive());
    EXPECT_FALSE(DevGui::IsDrawing());
    std::vector<std::string> calls;
    int presses = 0;
    // The last argument orders the callbacks: this one is added first, but its 10 makes it run
    // after the 0 below.
    auto second = DevGui::AddDrawCallback([&] { calls.push_back("second"); }, 10);
    auto first = DevGui::AddDrawCallback(
        [&]
        {
            calls.push_back("first");
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(300, 200));
            ImGui::Begin("Tools");
            // Button returns true for the one frame in which a click completes, so presses counts
            // clicks and not the frames the button is held.
            if (ImGui::Button("Reset", ImVec2(120, 40)))
                ++presses;
            ImGui::End();
        },
        0);
    // Order 5 puts the throw between the other two, so "second" is reached only if RunFrame
    // carries on after it.
    auto thrower = DevGui::AddDrawCallback([] { throw std::runtime_error("overlay bug"); }, 5);

    DevGui::RunFrame();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}))
        << "a throwing overlay does not stop the others";

    // Press and release over the button (window padding puts it near 8,27).
    ImVec2 centre{8 + 60, 27 + 20};
    // The centre is the window offset plus half of the 120 by 40 button, which gives 68,47. A
    // frame with the button up comes first so that the pointer already hovers when the press
    // arrives as a change from up to down.
    DevGui::SetScriptedMouse(ScriptedMouse{{centre.x, centre.y}, false});
    DevGui::RunFrame();
    EXPECT_TRUE(DevGui::WantsPointer()) << "the pointer is over a GUI window";
    DevGui::SetScriptedMouse(ScriptedMouse{{centre.x, centre.y}, true});
    DevGui::RunFrame();
    DevGui::SetScriptedMouse(ScriptedMouse{{centre.x, centre.y}, false});
    DevGui::RunFrame();
    EXPECT_EQ(presses, 1);

    // The callbacks hold this test's locals by reference, so they must be removed before it
    // returns.
    DevGui::RemoveDrawCallback(first);
    DevGui::RemoveDrawCallback(second);
    DevGui::RemoveDrawCallback(thrower);
    calls.clear();
    DevGui::RunFrame();
    EXPECT_TRUE(calls.empty());
}

TEST_F(DevGuiHeadless, JapaneseGlyphsJoinTheAtlasWhenAFrameFirstShowsSomething)
{
    // The font is looked up on each call because the atlas may be rebuilt between calls. The
    // no-fallback lookup gives null for a missing glyph instead of a substitute.
    auto glyph = [](ImWchar c) { return ImGui::GetIO().Fonts->Fonts[0]->FindGlyphNoFallback(c); };
    EXPECT_FALSE(DevGui::HasJapaneseGlyphs());
    EXPECT_NE(glyph('A'), nullptr);
    EXPECT_EQ(glyph(0x65E5), nullptr) << "no ideographs before anything is shown";

    bool show = false;
    auto overlay = DevGui::AddDrawCallback(
        [&]
        {
            if (!show)
                return;
            ImGui::Begin("Log");
            ImGui::TextUnformatted("日本語のログ");
            ImGui::End();
        });
    DevGui::RunFrame(); // an overlay that draws nothing needs no Japanese glyphs
    EXPECT_FALSE(DevGui::HasJapaneseGlyphs());

    show = true;
    DevGui::RunFrame(); // a new window measures itself unseen on its first frame
    DevGui::RunFrame();
    EXPECT_TRUE(DevGui::HasJapaneseGlyphs());
    EXPECT_NE(glyph(0x30C7), nullptr); // デ
    EXPECT_NE(glyph(0x65E5), nullptr); // 日
    EXPECT_NE(glyph('A'), nullptr);
    DevGui::RunFrame(); // frames go on with the new atlas
    DevGui::RemoveDrawCallback(overlay);
}

// The device tells GUI frames apart by a key that changes with what they
// draw and redraws the pixels of their clip rectangles (GL counts rows from
// the bottom).
TEST_F(DevGuiHeadless, AFrameKeyChangesWithWhatItDrawsAndItsBoundsHoldItsWindow)
{
    Engine::Graphics::SetTargetSize(640, 480);
    ImVec2 position{20, 30};
    const char* label = "Reset";
    auto id = DevGui::AddDrawCallback(
        [&]
        {
            ImGui::SetNextWindowPos(position);
            ImGui::SetNextWindowSize(ImVec2(100, 50));
            ImGui::Begin("Tools", nullptr, ImGuiWindowFlags_NoDecoration);
            ImGui::Button(label);
            ImGui::End();
        });
    auto frame = [&]
    {
        DevGui::RunFrame();
        const ImDrawData* data = ImGui::GetDrawData();
        EXPECT_NE(data, nullptr);
        return std::pair{DrawDataKey(*data), DrawDataBounds(*data)};
    };
    frame(); // the first frame with anything on it lays out with a new atlas
    const auto [key, bounds] = frame();
    EXPECT_EQ(frame().first, key) << "the same frame again";
    // The window with its anti-aliased fringe, and a pixel more for edges.
    const Engine::PixelBox window{18, 480 - 82, 122, 480 - 28};
    EXPECT_FALSE(bounds.Empty());
    EXPECT_TRUE(window.Contains(bounds)) << "not the whole display the background's clip spans";
    EXPECT_TRUE(bounds.Intersects({30, 480 - 45, 31, 480 - 44})) << "the button's first pixels";

    label = "Again";
    EXPECT_NE(frame().first, key) << "another text";
    label = "Reset";
    EXPECT_EQ(frame().first, key);
    position = {30, 30};
    const auto [movedKey, movedBounds] = frame();
    EXPECT_NE(movedKey, key) << "moved";
    EXPECT_EQ(movedBounds.X0, bounds.X0 + 10);
    DevGui::RemoveDrawCallback(id);
}

// The module makes the context on the first frame that has an overlay to
// draw: frames without one never build fonts or GL objects.
TEST(DevGuiModule, StartsOnTheFirstFrameWithADrawCallback)
{
    DevGui::Register();
    Engine::Modules::InitAll();
    Engine::FrameHooks::Run(Engine::FramePhase::Render);
    EXPECT_FALSE(DevGui::IsActive()) << "no overlay, no context";

    int draws = 0;
    auto overlay = DevGui::AddDrawCallback([&] { ++draws; });
    Engine::FrameHooks::Run(Engine::FramePhase::Render);
    EXPECT_TRUE(DevGui::IsActive());
    EXPECT_EQ(draws, 1) << "the overlay draws on the frame that started the context";

    DevGui::RemoveDrawCallback(overlay);
    Engine::FrameHooks::Run(Engine::FramePhase::Render);
    EXPECT_TRUE(DevGui::IsActive()) << "the context stays once made";
    Engine::Modules::ShutdownAll();
    EXPECT_FALSE(DevGui::IsActive());
}
