// The log viewer's overlay on the headless developer GUI: scripted clicks on
// its buttons at their places.
#include <algorithm>
#include <string>
#include <string_view>

#include <imgui.h>
#include <imgui_internal.h>

#include <gtest/gtest.h>

#include "engine/gui/DevGui.h"
#include "engine/render/GraphicsDevice.h"
#include "engine/ui/RichText.h"
#include "qn/devtools/logviewer/LogViewerOverlay.h"
#include "qn/log/LogViewer.h"
#include "qn/log/QNDebug.h"
#include "tests/qn/log/DebugModeFixture.h"

namespace
{

using Engine::Gui::DevGui;
using QN::LogViewer;
using QN::LogViewerOverlay;
using QN::QNDebug;

class LogViewerOverlayTest : public DebugModeFixture
{
protected:
    void SetUp() override
    {
        DebugModeFixture::SetUp();
        Engine::Graphics::SetTargetSize(800, 600);
        DevGui::Start();
        LogViewerOverlay::Install();
        viewer = LogViewer::CreateInstance();
        viewer->StepSwipe(false, true, 10.f, 800.f);
        viewer->StepSwipe(false, true, 790.f, 800.f);
        ASSERT_TRUE(viewer->IsShowLog());
    }
    void TearDown() override
    {
        LogViewerOverlay::Uninstall();
        DevGui::SetScriptedMouse(std::nullopt);
        DevGui::Stop();
        DebugModeFixture::TearDown();
    }

    // Moves there, presses and releases over three GUI frames.
    void Click(glm::vec2 at)
    {
        for (bool down : {false, true, false})
        {
            DevGui::SetScriptedMouse(Engine::Gui::ScriptedMouse{at, down});
            DevGui::RunFrame();
        }
    }
    static glm::vec2 Centre(const LogViewerOverlay::ButtonRect& r) { return r.position + r.size * 0.5f; }

    LogViewer* viewer = nullptr;
};

TEST_F(LogViewerOverlayTest, ButtonsSitInTheBottomRightCorner)
{
    const auto reset = LogViewerOverlay::ResetButton({800.f, 600.f});
    const auto close = LogViewerOverlay::CloseButton({800.f, 600.f});
    EXPECT_EQ(reset.position, glm::vec2(720.f, 520.f));
    EXPECT_EQ(close.position, glm::vec2(720.f, 560.f));
    EXPECT_EQ(reset.size, glm::vec2(78.f, 38.f));
    EXPECT_EQ(close.size, glm::vec2(78.f, 38.f));
}

TEST_F(LogViewerOverlayTest, ResetClearsAndCloseHides)
{
    QNDebug log("Shown", true);
    log.AddLogWarning("careful");
    viewer->SelectLog(&log);
    Click(Centre(LogViewerOverlay::ResetButton({800.f, 600.f})));
    EXPECT_TRUE(log.Logs().empty());
    EXPECT_TRUE(viewer->IsShowLog());
    Click(Centre(LogViewerOverlay::CloseButton({800.f, 600.f})));
    EXPECT_FALSE(viewer->IsShowLog());
    EXPECT_EQ(viewer->ShowLog(), &log);
}

TEST_F(LogViewerOverlayTest, ListButtonSelectsTheLog)
{
    QNDebug first("First", true);
    QNDebug second("Second", true);
    // The basic log may be listed before them, depending on what ran earlier in the process.
    const auto& list = viewer->DebugList();
    const auto row = [&](const QNDebug* log)
    { return static_cast<float>(std::find(list.begin(), list.end(), log) - list.begin()); };
    ASSERT_LT(row(&second), static_cast<float>(list.size()));
    DevGui::RunFrame(); // lays the list out
    // Buttons are 80 high with 4 between them, from the window's top padding.
    Click({8.f + 75.f, 8.f + row(&second) * 84.f + 40.f});
    EXPECT_EQ(viewer->ShowLog(), &second);
    Click({8.f + 75.f, 8.f + row(&first) * 84.f + 40.f});
    EXPECT_EQ(viewer->ShowLog(), &first);
}

// The whole report drawn in one piece, colour run by colour run, as the
// overlay drew it before it drew only the entries in view.
void DrawWhole(const std::string& text, float width)
{
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + width);
    bool lineStart = true;
    for (const auto& run : Engine::UI::ParseRichText(text, {1.f, 1.f, 1.f, 1.f}))
    {
        std::string_view rest = run.Text;
        while (true)
        {
            const std::size_t newline = rest.find('\n');
            const std::string_view piece = rest.substr(0, newline);
            if (!lineStart)
                ImGui::SameLine(0.f, 0.f);
            ImGui::TextWrapped("%.*s", static_cast<int>(piece.size()), piece.data());
            if (newline == std::string_view::npos)
            {
                lineStart = false;
                break;
            }
            lineStart = true;
            rest = rest.substr(newline + 1);
        }
    }
    ImGui::PopTextWrapPos();
}

ImGuiWindow* WindowNamed(std::string_view part)
{
    for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows)
        if (std::string_view(window->Name).find(part) != std::string_view::npos)
            return window;
    return nullptr;
}

// The pane lays out only what is in view, yet scrolls over exactly the height
// of the whole report (wrapped lines, several colours on one line, entries of
// several lines), and entries appended between frames are added to it.
TEST_F(LogViewerOverlayTest, ThePaneIsAsTallAsTheWholeReport)
{
    QNDebug log("Shown", true);
    log.AddKey("url", "http://127.0.0.1/api");
    auto fill = [&](int from, int to)
    {
        for (int i = from; i < to; ++i)
        {
            if (i % 5 == 0)
                log.AddLogWarning(
                    "a warning long enough to wrap over more than one line of the pane, number " +
                    std::to_string(i));
            else if (i % 5 == 1)
                log.AddLog("plain <color=red>red part</color> and plain again " + std::to_string(i));
            else if (i % 5 == 2)
                log.AddLog("first line\nsecond line\n\nfourth after an empty one");
            else if (i % 5 == 3)
                log.AddLine();
            else
                log.AddLog(std::to_string(i));
        }
    };
    fill(0, 150);
    viewer->SelectLog(&log);
    const auto reference = DevGui::AddDrawCallback(
        [&]
        {
            const ImGuiWindow* pane = WindowNamed("/LogText");
            if (!pane)
                return;
            ImGui::SetNextWindowPos({0.f, 0.f});
            ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
            ImGui::Begin("Reference", nullptr,
                         ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
            if (ImGui::BeginChild("Whole", pane->Size, true))
                DrawWhole(log.Output(), std::min(800.f - 140.f, ImGui::GetContentRegionAvail().x));
            ImGui::EndChild();
            ImGui::End();
        },
        200);
    auto expectSameHeight = [&](const char* when)
    {
        DevGui::RunFrame();
        DevGui::RunFrame();
        const ImGuiWindow* pane = WindowNamed("/LogText");
        const ImGuiWindow* whole = WindowNamed("Reference/Whole");
        ASSERT_TRUE(pane && whole) << when;
        EXPECT_GT(whole->ContentSize.y, 500.f) << when; // many lines, so a wrong height per line shows
        EXPECT_NEAR(pane->ContentSize.y, whole->ContentSize.y, 0.5f) << when;
    };
    expectSameHeight("first layout");
    fill(150, 400);
    expectSameHeight("after appending");
    log.Clear();
    fill(0, 60);
    expectSameHeight("after a clear");
    DevGui::RemoveDrawCallback(reference);
}

} // namespace
