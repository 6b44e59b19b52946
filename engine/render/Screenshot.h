#pragma once
// PNG screenshots of the frame: requested for a frame number (the
// `--screenshot-at FRAME:FILE` flag) and written after everything drew.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine
{

struct ScreenshotRequest
{
    std::int64_t Frame = 0;
    std::string File;
};

struct Screenshot
{
    // "FRAME:FILE"; nullopt with `error` for a malformed value.
    static std::optional<ScreenshotRequest> Parse(std::string_view value, std::string* error);
    static void Request(ScreenshotRequest request);
    static const std::vector<ScreenshotRequest>& Pending();
    // Writes the screenshots due at `frame` from the current device; false
    // (logged) when one could not be taken or written.
    static bool CaptureDue(std::int64_t frame);
    // Writes RGBA rows (top to bottom) as PNG.
    static bool WritePng(const std::string& file, int width, int height,
                         const std::vector<std::uint8_t>& rgba, std::string* error);
};

} // namespace Engine
