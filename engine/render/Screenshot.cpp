/*
 * Queues screenshot requests by frame number and writes the due ones as PNG files. Parse turns a
 * flag value into a request, Request queues it, and CaptureDue reads the pixels back from the
 * device and passes them to WritePng. The queue is a single unlocked list, so these calls belong
 * on one thread.
 */
#include "engine/render/Screenshot.h"

#include <charconv>
#include <cstdio>

#include <stb_image_write.h>

#include "engine/core/Log.h"
#include "engine/render/GraphicsDevice.h"

namespace Engine
{
namespace
{
std::vector<ScreenshotRequest>& Requests()
{
    static std::vector<ScreenshotRequest> requests;
    return requests;
}
} // namespace

std::optional<ScreenshotRequest> Screenshot::Parse(std::string_view value, std::string* error)
{
    // The first colon splits the value, so the file part may contain more: "30:C:/a.png" gives
    // frame 30 and file "C:/a.png".
    auto colon = value.find(':');
    ScreenshotRequest r;
    if (colon == std::string_view::npos || colon == 0 || colon + 1 >= value.size())
    {
        if (error)
            *error = "screenshot '" + std::string(value) + "' must be FRAME:FILE, e.g. 30:shot.png";
        return std::nullopt;
    }
    auto [ptr, ec] = std::from_chars(value.data(), value.data() + colon, r.Frame);
    // Parsing stops at the first character that isn't a digit, so it must end exactly at the
    // colon: "3x:a.png" is refused. A number too large for the type sets ec.
    if (ec != std::errc() || ptr != value.data() + colon || r.Frame < 0)
    {
        if (error)
            *error = "screenshot '" + std::string(value) + "': the frame must be a whole number >= 0";
        return std::nullopt;
    }
    r.File = std::string(value.substr(colon + 1));
    return r;
}

void Screenshot::Request(ScreenshotRequest request)
{
    Requests().push_back(std::move(request));
}

const std::vector<ScreenshotRequest>& Screenshot::Pending()
{
    return Requests();
}

bool Screenshot::CaptureDue(std::int64_t frame)
{
    auto& requests = Requests();
    bool ok = true;
    for (auto it = requests.begin(); it != requests.end();)
    {
        // Only an exact match is due, so a request for a frame already passed stays in the list.
        if (it->Frame != frame)
        {
            ++it;
            continue;
        }
        int w = 0, h = 0;
        std::vector<std::uint8_t> rgba;
        std::string error;
        if (!Graphics::Device().ReadPixels(w, h, rgba))
        {
            Log::Warning("screenshot '{}' at frame {} skipped: the {} device has no pixels (headless run)",
                         it->File, frame, Graphics::Device().Name());
            ok = false;
        }
        else if (!WritePng(it->File, w, h, rgba, &error))
        {
            Log::Error("{}", error);
            ok = false;
        }
        else
            Log::Info("screenshot frame {} written to {} ({}x{})", frame, it->File, w, h);
        // The request is dropped even after a failure, so it is not retried. Erasing returns the
        // next element, so the loop doesn't advance here.
        it = requests.erase(it);
    }
    return ok;
}

bool Screenshot::WritePng(const std::string& file, int width, int height,
                          const std::vector<std::uint8_t>& rgba, std::string* error)
{
    // Widening before the multiplication avoids int overflow. A 540x960 image needs 2,073,600
    // bytes.
    if (width <= 0 || height <= 0 ||
        rgba.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
    {
        if (error)
            *error = "screenshot '" + file + "': no image to write";
        return false;
    }
    if (!stbi_write_png(file.c_str(), width, height, 4, rgba.data(), width * 4))
    {
        if (error)
            *error =
                "screenshot '" + file + "' could not be written (check the folder exists and is writable)";
        return false;
    }
    return true;
}

} // namespace Engine
