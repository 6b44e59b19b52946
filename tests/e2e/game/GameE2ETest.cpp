// Plays the real game executable in a window (SDL's offscreen driver with a
// real GL context unless a display driver is chosen) from a fresh save
// through a scripted touch timeline: the tutorial is dismissed, stage 1 is
// aimed and cleared, NEXT is pressed, stage 2 is cleared, and on stage 3 the
// ball merges with the 2 in its way. The screenshots are checked for the
// gauge while aiming, the clear panel and the merged ball.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <stb_image.h>

namespace fs = std::filesystem;

namespace
{

struct Rgb
{
    int R, G, B;
};

struct Shot
{
    int Width = 0, Height = 0;
    std::vector<unsigned char> Pixels;

    explicit Shot(const fs::path& file)
    {
        int n = 0;
        if (unsigned char* data = stbi_load(file.c_str(), &Width, &Height, &n, 4))
        {
            Pixels.assign(data, data + static_cast<std::size_t>(Width) * Height * 4);
            stbi_image_free(data);
        }
    }
    bool Loaded() const { return !Pixels.empty(); }
    Rgb At(int x, int y) const
    {
        const unsigned char* p = &Pixels.at((static_cast<std::size_t>(y) * Width + x) * 4);
        return {p[0], p[1], p[2]};
    }
    // Share of the pixels in a box (top-left origin, pixels) that match.
    double Share(int x0, int y0, int x1, int y1, const std::function<bool(Rgb)>& match) const
    {
        int n = 0, hits = 0;
        for (int y = std::max(y0, 0); y < std::min(y1, Height); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, Width); ++x, ++n)
                hits += match(At(x, y)) ? 1 : 0;
        return n ? static_cast<double>(hits) / n : 0.0;
    }
};

bool White(Rgb c)
{
    return c.R > 225 && c.G > 225 && c.B > 225;
}
bool Grass(Rgb c)
{
    return c.G > c.R + 40 && c.G > c.B + 40;
}
bool GaugeOrange(Rgb c)
{
    return c.R > 220 && c.G > 100 && c.G < 180 && c.B < 80;
}
bool NextGreen(Rgb c)
{
    return std::abs(c.R - 64) < 25 && std::abs(c.G - 189) < 25 && std::abs(c.B - 84) < 25;
}
// The 4 ball's light yellow (the 2 balls are near white).
bool FourYellow(Rgb c)
{
    return c.R > 200 && c.G > 170 && c.B < 150 && c.R - c.B > 70;
}

class GameEndToEnd : public ::testing::Test
{
public:
    static void SetUpTestSuite()
    {
        dir = fs::temp_directory_path() / ("game_e2e_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::string shots;
        for (int frame : ShotFrames())
            shots += " --screenshot-at " + std::to_string(frame) + ":'" + File(frame).string() + "'";
        const char* driver = std::getenv("SDL_VIDEODRIVER");
        // Run from the source tree: the content folder's scenes name content-relative files.
        const std::string cmd =
            "cd '" + fs::path(QUORL_CONTENT_DIR).parent_path().string() +
            "' && SDL_VIDEODRIVER=" + (driver ? driver : "offscreen") + " SDL_AUDIODRIVER=dummy '" +
            QUORL_BINARY_DIR + "/app/main/quorl' --content content --data-dir '" + (dir / "data").string() +
            "' --frames 920 --frame-time 0.0333333 --input '" + QUORL_TEST_DATA_DIR +
            "/game/e2e/play-stages-1-to-3.json'" + shots + " > '" + (dir / "out.log").string() + "' 2>&1";
        const int status = std::system(cmd.c_str());
        exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream in(dir / "out.log");
        output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static void TearDownTestSuite()
    {
        if (!::testing::Test::HasFailure())
            fs::remove_all(dir);
    }

    // Aiming on stage 1 (the finger is down from frame 100 to 130), the clear
    // panel before NEXT at 330, stage 3 from its shot (740) on. The game runs
    // at a fixed 1/30 s per frame (the game's rate), so physics and taps
    // line up the same on every run, however loaded the machine is.
    static std::vector<int> ShotFrames()
    {
        std::vector<int> frames{112, 320};
        for (int f = 740; f <= 910; f += 10)
            frames.push_back(f);
        return frames;
    }
    static fs::path File(int frame) { return dir / ("frame" + std::to_string(frame) + ".png"); }

    static inline fs::path dir;
    static inline int exitCode = -1;
    static inline std::string output;
};

void RunsThreeStagesAndEndsCleanly()
{
    EXPECT_EQ(GameEndToEnd::exitCode, 0) << GameEndToEnd::output;
    // Three loads of the main game: stage 1, then NEXT twice.
    std::size_t loads = 0;
    for (std::size_t at = GameEndToEnd::output.find("MainGame : SceneLoaded"); at != std::string::npos;
         at = GameEndToEnd::output.find("MainGame : SceneLoaded", at + 1))
        ++loads;
    EXPECT_EQ(loads, 3u) << GameEndToEnd::output;
    EXPECT_EQ(GameEndToEnd::output.find("[error]"), std::string::npos) << GameEndToEnd::output;
}

void AimingShowsTheGaugeOnTheBallUnderTheStageLabel()
{
    Shot shot(GameEndToEnd::File(112));
    ASSERT_TRUE(shot.Loaded()) << GameEndToEnd::output;
    ASSERT_EQ(shot.Width, 540);
    ASSERT_EQ(shot.Height, 960);
    // "STAGE1" in white letters at the top centre, over the sky.
    EXPECT_GT(shot.Share(150, 45, 390, 110, White), 0.12);
    EXPECT_LT(shot.Share(150, 45, 390, 110, Grass), 0.05);
    // The gauge's orange fill points up the green from the ball (a full straight pull).
    EXPECT_GT(shot.Share(255, 345, 285, 430, GaugeOrange), 0.4);
    // Striped grass on both sides of the gauge: two shades of green down the course.
    int minG = 255, maxG = 0;
    for (int y = 250; y < 650; y += 6)
        if (Rgb c = shot.At(150, y); Grass(c))
        {
            minG = std::min(minG, c.G);
            maxG = std::max(maxG, c.G);
        }
    EXPECT_GT(maxG - minG, 10) << "no stripes";
    // The white 2 ball below the gauge.
    EXPECT_GT(shot.Share(255, 475, 285, 505, White), 0.3);
}

void ClearShowsThePanelWithTheNextButton()
{
    Shot shot(GameEndToEnd::File(320));
    ASSERT_TRUE(shot.Loaded()) << GameEndToEnd::output;
    EXPECT_GT(shot.Share(140, 650, 400, 720, NextGreen), 0.6) << "no NEXT button";
    EXPECT_GT(shot.Share(90, 480, 450, 510, White), 0.8) << "no panel";
    EXPECT_GT(
        shot.Share(160, 515, 380, 570, [](Rgb c) { return c.R > 220 && c.G > 100 && c.G < 170 && c.B < 80; }),
        0.1)
        << "no CLEAR! title";
    // The round restart button in the top right corner after the shot.
    EXPECT_GT(shot.Share(455, 50, 515, 110, White), 0.3);
    // The hole above the panel is still in view.
    EXPECT_GT(shot.Share(230, 310, 310, 345, [](Rgb c) { return c.R + c.G + c.B < 150; }), 0.5);
}

void StageThreeMergesTheBallIntoAFour()
{
    // Before the stage-3 shot there is no 4 anywhere above the banner (its
    // badge is yellow too); after the merge the
    // yellow 4 is on screen in at least one frame.
    Shot before(GameEndToEnd::File(740));
    ASSERT_TRUE(before.Loaded()) << GameEndToEnd::output;
    EXPECT_LT(before.Share(0, 140, 540, 840, FourYellow), 0.0005);
    double best = 0.0;
    for (int f : GameEndToEnd::ShotFrames())
        if (f > 740)
        {
            Shot shot(GameEndToEnd::File(f));
            ASSERT_TRUE(shot.Loaded()) << f;
            best = std::max(best, shot.Share(0, 140, 540, 840, FourYellow));
        }
    EXPECT_GT(best, 0.002) << "no merged 4 ball seen";
}

} // namespace

// One run of the game serves every check (it takes most of the test's time).
TEST_F(GameEndToEnd, PlaysStagesOneToThree)
{
    {
        SCOPED_TRACE("the run");
        RunsThreeStagesAndEndsCleanly();
    }
    {
        SCOPED_TRACE("aiming on stage 1");
        AimingShowsTheGaugeOnTheBallUnderTheStageLabel();
    }
    {
        SCOPED_TRACE("clear panel on stage 1");
        ClearShowsThePanelWithTheNextButton();
    }
    {
        SCOPED_TRACE("merge on stage 3");
        StageThreeMergesTheBallIntoAFour();
    }
}
