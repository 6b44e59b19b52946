// Runs the windowed sample scene with a real GL context (SDL's offscreen
// driver unless a display driver is already chosen), clicks its button
// through scripted input, and checks the screenshots.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <stb_image.h>

#include "tests/engine/core/TempFolder.h"

namespace fs = std::filesystem;

namespace
{

struct SampleRun
{
    int ExitCode = -1;
    std::string Output;
};

// The samples' working folder: one per test process, removed at its exit.
const fs::path& WorkDir()
{
    static const Engine::Testing::TempFolder folder("render-e2e");
    return folder.Path();
}

SampleRun RunSample(const std::string& args, const std::string& videoDriver = "")
{
    std::string driver = videoDriver;
    if (driver.empty())
        driver = std::getenv("SDL_VIDEODRIVER") ? std::getenv("SDL_VIDEODRIVER") : "offscreen";
    const fs::path& dir = WorkDir();
    std::string log = (dir / "out.log").string();
    std::string cmd = "cd '" + dir.string() + "' && SDL_VIDEODRIVER=" + driver + " SDL_AUDIODRIVER=dummy '" +
                      std::string(QUORL_BINARY_DIR) + "/tests/engine/e2e/render_sample' --data-dir '" +
                      (dir / "data").string() + "' " + args + " > '" + log + "' 2>&1";
    SampleRun r;
    int status = std::system(cmd.c_str());
    r.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(log);
    r.Output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return r;
}

struct Image
{
    int Width = 0, Height = 0;
    std::vector<unsigned char> Pixels;
    explicit Image(const fs::path& file)
    {
        int n = 0;
        unsigned char* data = stbi_load(file.c_str(), &Width, &Height, &n, 4);
        if (data)
        {
            Pixels.assign(data, data + static_cast<std::size_t>(Width) * Height * 4);
            stbi_image_free(data);
        }
    }
    struct Rgb
    {
        int R, G, B;
    };
    Rgb At(double x, double y) const
    {
        int ix = std::clamp(static_cast<int>(x), 0, Width - 1),
            iy = std::clamp(static_cast<int>(y), 0, Height - 1);
        const unsigned char* p = &Pixels.at((static_cast<std::size_t>(iy) * Width + ix) * 4);
        return {p[0], p[1], p[2]};
    }
    // Share of pixels in a box (top-left origin) that match.
    template <class F> double Share(double x0, double y0, double x1, double y1, F match) const
    {
        int n = 0, hits = 0;
        for (int y = static_cast<int>(y0); y < static_cast<int>(y1); ++y)
            for (int x = static_cast<int>(x0); x < static_cast<int>(x1); ++x, ++n)
                hits += match(At(x, y)) ? 1 : 0;
        return n ? static_cast<double>(hits) / n : 0.0;
    }
};

bool Near(Image::Rgb c, int r, int g, int b, int tolerance)
{
    return std::abs(c.R - r) <= tolerance && std::abs(c.G - g) <= tolerance && std::abs(c.B - b) <= tolerance;
}

} // namespace

TEST(RenderEndToEnd, SceneDrawsAndScriptedClickChangesTheButton)
{
    // First run: where things land, and the scene before any click.
    SampleRun first = RunSample("--frames 12 --layout layout.json --screenshot-at 10:before.png");
    ASSERT_EQ(first.ExitCode, 0) << first.Output;
    nlohmann::json layout = nlohmann::json::parse(std::ifstream(WorkDir() / "layout.json"));
    Image before(WorkDir() / "before.png");
    ASSERT_EQ(before.Width, layout["width"].get<int>()) << first.Output;
    ASSERT_EQ(before.Height, layout["height"].get<int>());

    // Sky from the camera's clear colour in the top corner.
    EXPECT_TRUE(Near(before.At(5, 5), 140, 204, 242, 8));

    // The green, with two stripe shades along the view.
    double gx = layout["greenNear"][0], gy = layout["greenNear"][1];
    auto greenish = [](Image::Rgb c) { return c.G > c.R + 40 && c.G > c.B + 40; };
    EXPECT_TRUE(greenish(before.At(gx, gy)));
    int minG = 255, maxG = 0;
    for (int dy = -120; dy <= 0; dy += 4)
        if (auto c = before.At(gx + 150, gy + dy); greenish(c))
        {
            minG = std::min(minG, c.G);
            maxG = std::max(maxG, c.G);
        }
    EXPECT_GT(maxG - minG, 12) << "no stripes";

    // The red ball with its white number.
    double bx = layout["redBall"][0], by = layout["redBall"][1];
    auto red = [](Image::Rgb c) { return c.R > 140 && c.G < 90 && c.B < 90; };
    auto white = [](Image::Rgb c) { return c.R > 220 && c.G > 220 && c.B > 220; };
    EXPECT_GT(before.Share(bx - 30, by - 30, bx + 30, by + 30, red), 0.4);
    EXPECT_GT(before.Share(bx - 20, by - 20, bx + 20, by + 20, white), 0.05) << "no label on the ball";

    // The hole is dark.
    double hx = layout["hole"][0], hy = layout["hole"][1];
    auto c = before.At(hx, hy);
    EXPECT_LT(c.R + c.G + c.B, 150);

    // Edges are anti-aliased: going out from the hole's middle, the dark
    // disc meets its rim through an in-between shade on most rows (a
    // framebuffer without multisampling steps straight from dark to rim).
    {
        auto sum = [&](int x, int y)
        {
            auto p = before.At(x, y);
            return p.R + p.G + p.B;
        };
        int steps = 0, rows = 0;
        for (int y = static_cast<int>(hy) - 15; y <= static_cast<int>(hy) + 15; ++y, ++rows)
        {
            int x = static_cast<int>(hx);
            while (x > 2 && sum(x, y) <= 120)
                --x;
            steps += sum(x, y) < std::min(sum(x - 1, y), sum(x - 2, y)) - 40 ? 1 : 0;
        }
        EXPECT_GT(steps, rows / 3) << "jagged edges: " << steps << " of " << rows << " rows blend";
    }

    // Title "STAGE12": white letters with a yellow "12" (rich-text colour) at the top centre.
    auto yellow = [](Image::Rgb c) { return c.R > 220 && c.G > 180 && c.B < 80; };
    EXPECT_GT(before.Share(100, 40, 300, 130, white), 0.1);
    EXPECT_GT(before.Share(300, 40, 440, 130, yellow), 0.05);

    // The radial gauge filled three quarters clockwise from the top: top-left quarter empty.
    double l = layout["gauge"][0], t = layout["gauge"][1], r = layout["gauge"][2], b = layout["gauge"][3];
    auto orange = [](Image::Rgb c) { return c.R > 220 && c.G > 100 && c.G < 180 && c.B < 60; };
    double cx = (l + r) / 2, cy = (t + b) / 2, q = (r - l) / 4;
    EXPECT_TRUE(orange(before.At(cx + q, cy - q)));
    EXPECT_TRUE(orange(before.At(cx - q, cy + q)));
    EXPECT_FALSE(orange(before.At(cx - q, cy - q)));

    // The ImGui window's dark body.
    EXPECT_GT(before.Share(20, 400, 200, 430, [](Image::Rgb c) { return c.R < 50 && c.G < 50 && c.B < 50; }),
              0.8);

    // The button, blue before the click.
    double btnL = layout["button"][0], btnT = layout["button"][1], btnR = layout["button"][2],
           btnB = layout["button"][3];
    auto blue = [](Image::Rgb c) { return c.B > 180 && c.R < 80; };
    auto green = [](Image::Rgb c) { return c.G > 170 && c.R < 80 && c.B < 100; };
    EXPECT_GT(before.Share(btnL + 5, btnT + 5, btnL + 40, btnB - 5, blue), 0.95);

    // Second run: click the button's centre on frame 20.
    char click[64];
    std::snprintf(click, sizeof click, "20:%.0f,%.0f", (btnL + btnR) / 2, (btnT + btnB) / 2);
    SampleRun second = RunSample(std::string("--frames 30 --click-at ") + click +
                                 " --screenshot-at 19:pre.png --screenshot-at 28:post.png");
    ASSERT_EQ(second.ExitCode, 0) << second.Output;
    Image pre(WorkDir() / "pre.png"), post(WorkDir() / "post.png");
    EXPECT_GT(pre.Share(btnL + 5, btnT + 5, btnL + 40, btnB - 5, blue), 0.95);
    EXPECT_GT(post.Share(btnL + 5, btnT + 5, btnL + 40, btnB - 5, green), 0.95)
        << "the click did not change the button";
    // The relabelled button has its text elsewhere than "NEXT" did.
    double whiteBefore = pre.Share(btnL, btnT, btnR, btnB, white);
    double whiteAfter = post.Share(btnL, btnT, btnR, btnB, white);
    EXPECT_GT(whiteAfter, 0.02);
    EXPECT_NE(whiteBefore, whiteAfter);
}

TEST(RenderEndToEnd, NoDisplaySuggestsHeadless)
{
    SampleRun run = RunSample("--frames 2", "dummy");
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Output.find("--headless"), std::string::npos) << run.Output;
}

TEST(RenderEndToEnd, HeadlessRunsTheSameSceneWithoutDrawing)
{
    fs::remove(WorkDir() / "headless.png");
    SampleRun run = RunSample("--headless --frames 25 --click-at 5:270,772 --screenshot-at 3:headless.png");
    EXPECT_EQ(run.ExitCode, 0) << run.Output;
    EXPECT_FALSE(fs::exists(WorkDir() / "headless.png"));
    EXPECT_NE(run.Output.find("headless run"), std::string::npos) << run.Output;
}

TEST(RenderEndToEnd, MalformedScreenshotFlagIsRejected)
{
    SampleRun run = RunSample("--headless --frames 1 --screenshot-at shot.png");
    EXPECT_NE(run.ExitCode, 0);
    EXPECT_NE(run.Output.find("FRAME:FILE"), std::string::npos) << run.Output;
}
