// The game with the developer tools in a real window (SDL's offscreen GL
// driver unless SDL_VIDEODRIVER says otherwise): screenshots of the game,
// the debug console's panel and the log viewer over it. The test keeps the
// pictures in the build folder (devtools_e2e/) and checks that each overlay
// covered the part of the screen where it belongs.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <stb_image.h>

namespace
{

namespace fs = std::filesystem;

struct Image
{
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;
    explicit Image(const fs::path& file)
    {
        int channels = 0;
        if (unsigned char* data = stbi_load(file.c_str(), &width, &height, &channels, 4))
        {
            pixels.assign(data, data + static_cast<std::size_t>(width) * height * 4);
            stbi_image_free(data);
        }
    }
    // Sum of absolute channel differences over a block around (x, y), from the top left.
    long Difference(const Image& other, int x, int y, int half = 6) const
    {
        long sum = 0;
        for (int dy = -half; dy <= half; ++dy)
            for (int dx = -half; dx <= half; ++dx)
            {
                const int px = std::clamp(x + dx, 0, width - 1), py = std::clamp(y + dy, 0, height - 1);
                const std::size_t i = (static_cast<std::size_t>(py) * width + px) * 4;
                for (int c = 0; c < 3; ++c)
                    sum += std::abs(int(pixels.at(i + c)) - int(other.pixels.at(i + c)));
            }
        return sum;
    }
};

TEST(DevToolsWindowedRun, ConsoleAndLogViewerOverTheGame)
{
    const fs::path dir = fs::path(QUORL_BINARY_DIR) / "devtools_e2e";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const char* driver = std::getenv("SDL_VIDEODRIVER") ? std::getenv("SDL_VIDEODRIVER") : "offscreen";
    const std::string cmd = "cd '" + std::string(QUORL_CONTENT_DIR) + "/..' && SDL_VIDEODRIVER=" + driver +
                            " SDL_AUDIODRIVER=dummy '" + QUORL_BINARY_DIR +
                            "/quorl/main/quorl' --content content --data-dir '" + (dir / "data").string() +
                            "' --frames 110 --open-debug-console-at 60 --open-log-viewer-at 90"
                            " --screenshot-at 50:'" +
                            (dir / "game.png").string() + "' --screenshot-at 80:'" +
                            (dir / "console.png").string() + "' --screenshot-at 100:'" +
                            (dir / "logviewer.png").string() + "' > '" + (dir / "out.log").string() +
                            "' 2>&1";
    const int status = std::system(cmd.c_str());
    std::ifstream logFile(dir / "out.log");
    const std::string log((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << log;

    const Image game(dir / "game.png"), console(dir / "console.png"), viewer(dir / "logviewer.png");
    ASSERT_GT(game.width, 0) << log;
    ASSERT_EQ(console.width, game.width);
    ASSERT_EQ(viewer.width, game.width);
    const int w = game.width, h = game.height;
    // The console's panel lies below its trigger; the game's frame there was different.
    EXPECT_GT(console.Difference(game, w / 2, 130), 200);
    // The log viewer's "Close" button: 78 × 38 at (width − 80, height − 40).
    EXPECT_GT(viewer.Difference(game, w - 41, h - 21), 200);
    // Its log button for "BasicLog": 150 × 80 at the top left of the list.
    EXPECT_GT(viewer.Difference(game, 83, 48), 200);
}

} // namespace
