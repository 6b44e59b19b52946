#include "qn/devtools/logviewer/LogViewerOverlay.h"

#include <imgui.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/gui/DevGui.h"
#include "engine/ui/RichText.h"
#include "qn/log/LogViewer.h"
#include "qn/log/QNDebug.h"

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

// Calls `piece(text, colour, startsLine)` for each piece of rich text: its
// colour runs cut at its line breaks, in order.
template <class Piece> void ForEachPiece(const std::string& text, Piece&& piece)
{
    bool lineStart = true;
    for (const auto& run : Engine::UI::ParseRichText(text, {1.f, 1.f, 1.f, 1.f}))
    {
        std::string_view rest = run.Text;
        while (true)
        {
            const std::size_t newline = rest.find('\n');
            piece(rest.substr(0, newline), run.Color, lineStart);
            if (newline == std::string_view::npos)
            {
                lineStart = false;
                break;
            }
            lineStart = true;
            rest = rest.substr(newline + 1);
        }
    }
}

// The report with its colour tags as colours, line by line, wrapped at `width`.
void DrawRichText(const std::string& text, float width)
{
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + width);
    ForEachPiece(text,
                 [](std::string_view piece, glm::vec4 color, bool startsLine)
                 {
                     if (!startsLine)
                         ImGui::SameLine(0.f, 0.f);
                     ImGui::PushStyleColor(ImGuiCol_Text, ToImGui(color));
                     ImGui::TextWrapped("%.*s", static_cast<int>(piece.size()), piece.data());
                     ImGui::PopStyleColor();
                 });
    ImGui::PopTextWrapPos();
}

// The report before its entries, as Output() begins it (without the line
// break that the first entry's own line makes).
std::string HeaderOf(const QNDebug& log)
{
    std::string header = "LogName: " + log.LogName() + "\n";
    if (!log.KeyLogs().empty())
    {
        header += QNDebug::RuleText;
        header += '\n';
        for (const auto& [key, value] : log.KeyLogs())
            header += key + ": " + value + "\n";
    }
    if (!log.Logs().empty())
        header += QNDebug::RuleText;
    return header;
}

// The height DrawRichText gives `text` at `width`: per line, its colour runs
// side by side, each wrapping in the room left of the line, plus the spacing
// below each line.
float RichTextHeight(const std::string& text, float width)
{
    const float spacing = ImGui::GetStyle().ItemSpacing.y;
    float height = 0.f, x = 0.f, line = 0.f;
    bool any = false;
    ForEachPiece(text,
                 [&](std::string_view piece, glm::vec4, bool startsLine)
                 {
                     if (startsLine)
                     {
                         if (any)
                             height += line + spacing;
                         x = line = 0.f;
                     }
                     const ImVec2 size = ImGui::CalcTextSize(piece.data(), piece.data() + piece.size(), false,
                                                             std::max(width - x, 1.f));
                     line = std::max(line, size.y);
                     x += size.x;
                     any = true;
                 });
    return any ? height + line + spacing : 0.f;
}

// Where each entry of the shown log begins below the first, at one wrap
// width and font. Entries appended since the last frame are measured as they
// come; anything else that changes starts the layout over. A frame then
// draws only the entries in view.
struct EntryLayout
{
    const QNDebug* Log = nullptr;
    std::uint64_t Epoch = 0;
    float Width = -1.f;
    float FontSize = 0.f;
    std::vector<float> Tops{0.f}; // one more than the entries: the last is the total height

    void Update(const QNDebug& log, float width)
    {
        const float fontSize = ImGui::GetFontSize();
        const auto& logs = log.Logs();
        if (&log != Log || log.EntriesEpoch() != Epoch || width != Width || fontSize != FontSize ||
            logs.size() + 1 < Tops.size())
        {
            Log = &log;
            Epoch = log.EntriesEpoch();
            Width = width;
            FontSize = fontSize;
            Tops.assign(1, 0.f);
        }
        for (std::size_t i = Tops.size() - 1; i < logs.size(); ++i)
            Tops.push_back(Tops.back() + RichTextHeight(logs[i], width));
    }
};

EntryLayout& Layout()
{
    static EntryLayout layout;
    return layout;
}

// The shown log's report: the header, then only the entries that reach into
// the pane, at the places the whole report would give them.
void DrawReport(const QNDebug& log, float width)
{
    DrawRichText(HeaderOf(log), width);
    const auto& logs = log.Logs();
    if (logs.empty())
        return;
    EntryLayout& layout = Layout();
    layout.Update(log, width);
    const std::vector<float>& tops = layout.Tops;
    const float origin = ImGui::GetCursorPosY();
    const float viewTop = ImGui::GetScrollY() - origin;
    const float viewBottom = viewTop + ImGui::GetWindowHeight();
    // The last entry beginning at or above the pane's top.
    const auto after = std::upper_bound(tops.begin(), tops.end() - 1, viewTop);
    std::size_t i = after == tops.begin() ? 0 : static_cast<std::size_t>(after - tops.begin()) - 1;
    ImGui::SetCursorPosY(origin + tops[i]);
    for (; i < logs.size() && tops[i] < viewBottom; ++i)
        DrawRichText(logs[i], width);
    // The pane scrolls over the whole report.
    ImGui::SetCursorPosY(origin + tops.back() - ImGui::GetStyle().ItemSpacing.y);
    ImGui::Dummy({0.f, 0.f});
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

        // Right: the shown log's report.
        const float textHeight = ResetButton(screen).position.y - ImGui::GetStyle().WindowPadding.y * 2.f;
        if (ImGui::BeginChild("LogText", {0.f, textHeight}, true))
        {
            if (QNDebug* shown = viewer.ShowLog())
                DrawReport(*shown, std::min(screen.x - 140.f, ImGui::GetContentRegionAvail().x));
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
