#include "qn/devtools/logviewer/LogViewerOverlay.h"

#include <imgui.h>

#include <algorithm>
#include <optional>
#include <string>

#include "qn/log/LogViewer.h"
#include "qn/log/QNDebug.h"
#include "engine/gui/DevGui.h"
#include "engine/ui/RichText.h"

namespace QN
{
namespace
{

std::optional<Engine::Gui::DevGui::CallbackId>& Installed()
{
    static std::optional<Engine::Gui::DevGui::CallbackId> id;
    return id;
}

ImVec4 ToImGui(glm::vec4 c)
{
    return {c.r, c.g, c.b, c.a};
}

// The report with its colour tags as colours, line by line, wrapped at `width`.
void DrawRichText(const std::string& text, float width)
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
            ImGui::PushStyleColor(ImGuiCol_Text, ToImGui(run.Color));
            ImGui::TextWrapped("%.*s", static_cast<int>(piece.size()), piece.data());
            ImGui::PopStyleColor();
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

} // namespace

void LogViewerOverlay::Install()
{
    if (Installed())
        return;
    Installed() = Engine::Gui::DevGui::AddDrawCallback(
        []
        {
            if (LogViewer* viewer = LogViewer::Instance(); viewer != nullptr && viewer->IsShowLog())
                Draw(*viewer);
        },
        100);
}

void LogViewerOverlay::Uninstall()
{
    if (Installed())
        Engine::Gui::DevGui::RemoveDrawCallback(*Installed());
    Installed().reset();
}

void LogViewerOverlay::Draw(LogViewer& viewer)
{
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const glm::vec2 screen{display.x, display.y};
    constexpr ImGuiWindowFlags frame = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                       ImGuiWindowFlags_NoSavedSettings |
                                       ImGuiWindowFlags_NoBringToFrontOnFocus;
    ImGui::SetNextWindowPos({0.f, 0.f});
    ImGui::SetNextWindowSize(display);
    ImGui::SetNextWindowBgAlpha(0.85f);
    if (ImGui::Begin("QN.LogViewer", nullptr, frame))
    {
        // Left: one button per registered log.
        const float listWidth =
            LogButtonSize.x + ImGui::GetStyle().WindowPadding.x * 2.f + ImGui::GetStyle().ScrollbarSize;
        if (ImGui::BeginChild("LogList", {listWidth, display.y - ImGui::GetStyle().WindowPadding.y * 2.f},
                              false))
        {
            int index = 0;
            for (QNDebug* debug : viewer.DebugList())
            {
                ImGui::PushID(index++);
                if (ImGui::Button(debug->LogName().c_str(), {LogButtonSize.x, LogButtonSize.y}))
                    viewer.SelectLog(debug);
                ImGui::PopID();
            }
            viewer.scrollPosA = {ImGui::GetScrollX(), ImGui::GetScrollY()};
        }
        ImGui::EndChild();
        ImGui::SameLine();

        // Right: the shown log's report, rebuilt on every pass.
        const float textHeight = ResetButton(screen).position.y - ImGui::GetStyle().WindowPadding.y * 2.f;
        if (ImGui::BeginChild("LogText", {0.f, textHeight}, true))
        {
            if (QNDebug* shown = viewer.ShowLog())
                DrawRichText(shown->Output(), std::min(screen.x - 140.f, ImGui::GetContentRegionAvail().x));
            viewer.scrollPosB = {ImGui::GetScrollX(), ImGui::GetScrollY()};
        }
        ImGui::EndChild();
        // The buttons sit below the text pane, so the pane never takes their clicks.
        const ButtonRect reset = ResetButton(screen);
        ImGui::SetCursorScreenPos({reset.position.x, reset.position.y});
        if (ImGui::Button("Reset", {reset.size.x, reset.size.y}))
            viewer.ResetLogs();
        const ButtonRect close = CloseButton(screen);
        ImGui::SetCursorScreenPos({close.position.x, close.position.y});
        if (ImGui::Button("Close", {close.size.x, close.size.y}))
            viewer.CloseLog();
    }
    ImGui::End();
}

} // namespace QN
