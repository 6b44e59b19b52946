// The log viewer's overlay on the headless developer GUI: scripted clicks on
// its buttons at their places.
#include <algorithm>

#include <gtest/gtest.h>

#include "qn/log/LogViewer.h"
#include "qn/log/QNDebug.h"
#include "qn/devtools/logviewer/LogViewerOverlay.h"
#include "engine/gui/DevGui.h"
#include "engine/render/GraphicsDevice.h"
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

} // namespace
