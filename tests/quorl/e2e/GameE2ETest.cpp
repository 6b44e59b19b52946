// Plays the real game executable in a window (SDL's offscreen driver with a
// real GL context unless a display driver is chosen) from a fresh save, with
// the touches a new player copies from the tutorial: the tap the overlay asks
// for, then on each of stages 1 to 3 the pull its hand shows (positions read
// from the tutorial's own data in the UI scene, so a new layout or hand moves
// the script with it). Stage 3 is followed by an interstitial, whose close
// button is double-tapped where the restart button waits beneath; the clear
// panel must follow, not a reload. The screenshots are checked for the
// tutorial clear of the hole, the gauge while aiming and the clear panels.
// QUORL_E2E_CONTENT names another content folder to play (content in the
// making); the source tree's is the default.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <stb_image.h>

#include "tests/engine/core/TempFolder.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace
{

constexpr int Width = 540, Height = 960;
// The UI canvas keeps its 750-unit reference width on every portrait screen.
constexpr float CanvasScale = Width / 750.f;
// The house ad's close button: 60 units in from the right edge, 320 below
// the top, clear of the restart button's corner (HouseAdsView).
constexpr float CloseInset = 60.f;
constexpr float CloseDown = 320.f;
constexpr int BannerTop = Height - 130; // the banner strip and a margin

fs::path ContentDir()
{
    const char* other = std::getenv("QUORL_E2E_CONTENT");
    return other && *other ? fs::path(other) : fs::path(QUORL_CONTENT_DIR);
}

// One run of the game executable from a fresh save in `dir` (data/, out.log)
// at a fixed 1/30 s per frame, for `frames` frames with the extra `flags`.
// The exit code, or -1 when it did not exit; `output` gets its log.
// `inXvfb`: in a real X window on a virtual display of its own (xvfb-run -a).
int RunGame(const fs::path& dir, int frames, const std::string& flags, std::string& output,
            bool inXvfb = false)
{
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    // Run from above the content folder: the scenes name content-relative files.
    const std::string video = inXvfb ? "x11" : driver ? driver : "offscreen";
    const std::string display = inXvfb ? "xvfb-run -a -s '-screen 0 1200x2000x24' " : "";
    const std::string cmd = "cd '" + ContentDir().parent_path().string() + "' && SDL_VIDEODRIVER=" + video +
                            " SDL_AUDIODRIVER=dummy " + display + "'" + QUORL_BINARY_DIR +
                            "/quorl/main/quorl' --content '" + ContentDir().filename().string() +
                            "' --data-dir '" + (dir / "data").string() + "' --frames " +
                            std::to_string(frames) + " --frame-time 0.0333333 " + flags + " > '" +
                            (dir / "out.log").string() + "' 2>&1";
    const int status = std::system(cmd.c_str());
    std::ifstream in(dir / "out.log");
    output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Stores the progress record of the data folder in `dir` (qn save write).
bool StoreProgress(const fs::path& dir, int stage, bool first, std::string& output)
{
    fs::create_directories(dir / "data");
    const std::string cmd = "'" + std::string(QUORL_BINARY_DIR) + "/tools/qn/qn' save write progress -s '" +
                            (dir / "data" / "prefs.sqlite").string() + "' --content '" +
                            ContentDir().string() + "' -j '{\"CurrentStageID\":" + std::to_string(stage) +
                            ",\"TotalPlayCount\":0,\"IsFirst\":" + (first ? "true" : "false") + "}' > '" +
                            (dir / "save.log").string() + "' 2>&1";
    const int status = std::system(cmd.c_str());
    std::ifstream in(dir / "save.log");
    output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The stage stored in the data folder's progress record (qn save show), 0 when unreadable.
int StoredStage(const fs::path& dir)
{
    const std::string cmd = "'" + std::string(QUORL_BINARY_DIR) + "/tools/qn/qn' save show progress -s '" +
                            (dir / "data" / "prefs.sqlite").string() + "' --content '" +
                            ContentDir().string() + "' > '" + (dir / "show.log").string() + "' 2>&1";
    if (std::system(cmd.c_str()) != 0)
        return 0;
    std::ifstream in(dir / "show.log");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto at = text.find("\"CurrentStageID\"");
    if (at == std::string::npos)
        return 0;
    return std::atoi(text.c_str() + text.find(':', at) + 1);
}

struct Rgb
{
    int R, G, B;
};

struct Shot
{
    int W = 0, H = 0;
    std::vector<unsigned char> Pixels;

    explicit Shot(const fs::path& file)
    {
        int n = 0;
        if (unsigned char* data = stbi_load(file.c_str(), &W, &H, &n, 4))
        {
            Pixels.assign(data, data + static_cast<std::size_t>(W) * H * 4);
            stbi_image_free(data);
        }
    }
    bool Loaded() const { return !Pixels.empty(); }
    Rgb At(int x, int y) const
    {
        const unsigned char* p = &Pixels.at((static_cast<std::size_t>(y) * W + x) * 4);
        return {p[0], p[1], p[2]};
    }
    // Share of the pixels in a box (top-left origin, pixels) that match.
    double Share(int x0, int y0, int x1, int y1, const std::function<bool(Rgb)>& match) const
    {
        int n = 0, hits = 0;
        for (int y = std::max(y0, 0); y < std::min(y1, H); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, W); ++x, ++n)
                hits += match(At(x, y)) ? 1 : 0;
        return n ? static_cast<double>(hits) / n : 0.0;
    }
    int Count(int y0, int y1, const std::function<bool(Rgb)>& match) const
    {
        return static_cast<int>(Share(0, y0, W, y1, match) * W * (std::min(y1, H) - std::max(y0, 0)) + 0.5);
    }
};

bool White(Rgb c)
{
    return c.R > 225 && c.G > 225 && c.B > 225;
}
bool HoleDark(Rgb c)
{
    return c.R + c.G + c.B < 110;
}
bool GaugeOrange(Rgb c)
{
    return c.R > 220 && c.G > 100 && c.G < 180 && c.B < 80;
}
bool NextGreen(Rgb c)
{
    return std::abs(c.R - 64) < 25 && std::abs(c.G - 189) < 25 && std::abs(c.B - 84) < 25;
}
bool Gold(Rgb c)
{
    return c.R > 150 && c.G > 110 && c.B < 90 && c.R - c.B > 90;
}

// A point of the tutorial or the clear panel on screen (pixels, origin
// bottom left as the input timeline takes them).
struct Point
{
    float X, Y;
};

json Find(const json& object, const std::string& name)
{
    if (object.value("name", "") == name)
        return object;
    for (const json& child : object.value("children", json::array()))
        if (json found = Find(child, name); !found.is_null())
            return found;
    return nullptr;
}

json Fields(const json& object, const std::string& type)
{
    for (const json& c : object.at("components"))
        if (c.at("type") == type)
            return c.at("fields");
    return nullptr;
}

// What the script reads from the UI scene: the tutorial's tap, the aim hint's
// pull, and the NEXT button of the clear panel.
struct Layout
{
    Point Tap, PullFrom, PullTo, Next;

    // On a `w` × `h` portrait window (the canvas keeps its reference width).
    static Layout FromScene(int w = Width, int h = Height)
    {
        std::ifstream in(ContentDir() / "Scenes" / "MainGameUi.scene.json");
        const json scene = json::parse(in);
        const json& root = scene.at("objects").at(0);
        const float scale = static_cast<float>(w) / 750.f;
        // Hands are placed from the middle of the screen.
        auto centred = [&](const json& p) {
            return Point{w / 2.f + p.at(0).get<float>() * scale, h / 2.f + p.at(1).get<float>() * scale};
        };
        Layout layout;
        const json tapHand = Fields(Find(Find(root, "Tutorial"), "Hand"), "DragHint");
        layout.Tap = centred(tapHand.at("from"));
        const json pullHand = Fields(Find(Find(root, "AimHint"), "Hand"), "DragHint");
        layout.PullFrom = centred(pullHand.at("from"));
        layout.PullTo = centred(pullHand.at("to"));
        // The panel stands on the bottom edge; the button sits in it from its bottom.
        const json panel = Fields(Find(root, "GameClear"), "RectTransform");
        const json button = Fields(Find(Find(root, "GameClear"), "NextButton"), "RectTransform");
        layout.Next = {w / 2.f, (panel.at("anchoredPosition").at(1).get<float>() +
                                 button.at("anchoredPosition").at(1).get<float>()) *
                                    scale};
        return layout;
    }
};

// Frames of the script (the game runs at a fixed 1/30 s per frame).
constexpr int TutorialFrame = 45; // the tap overlay, before the dismissing tap
constexpr int DismissTap = 60;    // down; up two frames later
constexpr int AimHintFrame = 80;  // aiming live, the pull shown
constexpr int PullFrames = 12;    // the hand's drag, then a short hold
constexpr int StageFrames = 300;  // from one stage's pull to the next's
constexpr int FirstPull = 90;     // stage 1; stages 2 and 3 follow at StageFrames
constexpr int MidAimFrame = FirstPull + 10;
constexpr int NextTapAfter = 250;                           // after a pull: the panel is up
constexpr int CloseTap = FirstPull + 2 * StageFrames + 450; // the ad's close button is up
constexpr int AfterClose = CloseTap + 40;
constexpr int LastFrame = AfterClose + 5;

json Touch(float x, float y)
{
    return json::array({{{"fingerId", 0}, {"position", {x, y}}}});
}

void Tap(json& frames, int frame, Point at)
{
    frames.push_back({{"frame", frame}, {"touches", Touch(at.X, at.Y)}});
    frames.push_back({{"frame", frame + 2}, {"touches", json::array()}});
}

// The tutorial's pull, ending `sideways` pixels to the right of the hand.
void Pull(json& frames, int frame, const Layout& layout, float sideways = 0.f)
{
    for (int i = 0; i <= PullFrames; ++i)
    {
        const float t = static_cast<float>(i) / PullFrames;
        frames.push_back(
            {{"frame", frame + i},
             {"touches", Touch(layout.PullFrom.X + (layout.PullTo.X + sideways - layout.PullFrom.X) * t,
                               layout.PullFrom.Y + (layout.PullTo.Y - layout.PullFrom.Y) * t)}});
    }
    // Held still for a moment, as the hand does, then lifted.
    frames.push_back({{"frame", frame + PullFrames + 4}, {"touches", json::array()}});
}

json Script(const Layout& layout)
{
    json frames = json::array();
    Tap(frames, DismissTap, layout.Tap);
    for (int stage = 0; stage < 3; ++stage)
    {
        const int pull = FirstPull + stage * StageFrames;
        Pull(frames, pull, layout);
        if (stage < 2)
            Tap(frames, pull + NextTapAfter, layout.Next);
    }
    // A quick double tap on the interstitial's close button.
    const Point close{Width - CloseInset * CanvasScale, Height - CloseDown * CanvasScale};
    Tap(frames, CloseTap, close);
    Tap(frames, CloseTap + 4, close);
    return {{"frames", frames}};
}

class GameEndToEnd : public ::testing::Test
{
public:
    static void SetUpTestSuite()
    {
        temp.emplace("game-e2e");
        dir = temp->Path();
        layout = Layout::FromScene();
        std::ofstream(dir / "script.json") << Script(layout).dump(1);
        std::string shots;
        for (int frame : ShotFrames())
            shots += " --screenshot-at " + std::to_string(frame) + ":'" + File(frame).string() + "'";
        exitCode =
            RunGame(dir, LastFrame, "--input '" + (dir / "script.json").string() + "'" + shots, output);
    }
    static void TearDownTestSuite()
    {
        // Kept for a look when something failed.
        if (keep)
            temp->Keep();
        temp.reset();
    }

    static std::vector<int> ShotFrames()
    {
        return {TutorialFrame, AimHintFrame, MidAimFrame, FirstPull + NextTapAfter - 10,
                CloseTap - 10, AfterClose};
    }
    static fs::path File(int frame) { return dir / ("frame" + std::to_string(frame) + ".png"); }
    static std::size_t Occurrences(const std::string& text)
    {
        std::size_t n = 0;
        for (auto at = output.find(text); at != std::string::npos; at = output.find(text, at + 1))
            ++n;
        return n;
    }

    static inline std::optional<Engine::Testing::TempFolder> temp;
    static inline fs::path dir; // temp's
    static inline Layout layout;
    static inline int exitCode = -1;
    static inline bool keep = false;
    static inline std::string output;
};

void RunsThreeStagesAndEndsCleanly()
{
    EXPECT_EQ(GameEndToEnd::exitCode, 0) << GameEndToEnd::output;
    // Stage 1, then NEXT twice; the double tap on the ad's close reloads nothing.
    EXPECT_EQ(GameEndToEnd::Occurrences("MainGame : SceneLoaded"), 3u) << GameEndToEnd::output;
    EXPECT_EQ(GameEndToEnd::Occurrences("リザルト突入時のインステ広告 完了"), 1u) << "stage 3's interstitial";
    EXPECT_EQ(GameEndToEnd::output.find("[error]"), std::string::npos) << GameEndToEnd::output;
}

void TutorialAsksForATapAndKeepsTheHoleInView()
{
    Shot tutorial(GameEndToEnd::File(TutorialFrame)), live(GameEndToEnd::File(AimHintFrame));
    ASSERT_TRUE(tutorial.Loaded() && live.Loaded()) << GameEndToEnd::output;
    ASSERT_EQ(tutorial.W, Width);
    ASSERT_EQ(tutorial.H, Height);
    // The gold title is up, and the hole is as much in view as once it has gone.
    EXPECT_GT(tutorial.Share(0, 140, Width, BannerTop, Gold), 0.01) << "no title";
    EXPECT_LT(live.Share(0, 140, Width, BannerTop, Gold), 0.001) << "title still up while aiming";
    const int holeUnderTitle = tutorial.Count(140, BannerTop, HoleDark);
    const int hole = live.Count(140, BannerTop, HoleDark);
    ASSERT_GT(hole, 300) << "no hole in view";
    EXPECT_GE(holeUnderTitle, hole * 9 / 10) << "the title covers the hole";
    // The dimmed overlay has gone once aiming is live.
    const Rgb skyDim = tutorial.At(20, 300), sky = live.At(20, 300);
    EXPECT_GT(sky.B, skyDim.B + 20);
}

void AimingShowsTheGauge()
{
    Shot shot(GameEndToEnd::File(MidAimFrame));
    ASSERT_TRUE(shot.Loaded()) << GameEndToEnd::output;
    // The gauge's orange fill points up the green from the ball.
    EXPECT_GT(shot.Share(0, 200, Width, BannerTop, GaugeOrange), 0.002);
    // The aim hint's text gives way while the finger is down.
    EXPECT_LT(shot.Share(160, 340, 380, 400, White), 0.02);
}

void ClearPanel(int frame)
{
    Shot shot(GameEndToEnd::File(frame));
    ASSERT_TRUE(shot.Loaded()) << GameEndToEnd::output;
    const int y = Height - static_cast<int>(GameEndToEnd::layout.Next.Y);
    EXPECT_GT(shot.Share(160, y - 30, 380, y + 30, NextGreen), 0.6) << "no NEXT button";
    EXPECT_GT(shot.Share(90, y - 100, 450, y - 80, White), 0.8) << "no opaque panel";
}

void StageThreeEndsOnTheClearPanelAfterTheAd()
{
    // The ad is up before the double tap: its dark backdrop over everything.
    Shot ad(GameEndToEnd::File(CloseTap - 10));
    ASSERT_TRUE(ad.Loaded()) << GameEndToEnd::output;
    EXPECT_GT(ad.Share(0, 0, 16, Height, [](Rgb c) { return c.R + c.G + c.B < 90; }), 0.8)
        << "no interstitial";
    ClearPanel(AfterClose);
}

} // namespace

// One run of the game serves every check (it takes most of the test's time).
TEST_F(GameEndToEnd, PlaysStagesOneToThreeAsTheTutorialShows)
{
    {
        SCOPED_TRACE("the run");
        RunsThreeStagesAndEndsCleanly();
    }
    {
        SCOPED_TRACE("tutorial");
        TutorialAsksForATapAndKeepsTheHoleInView();
    }
    {
        SCOPED_TRACE("aiming on stage 1");
        AimingShowsTheGauge();
    }
    {
        SCOPED_TRACE("clear panel on stage 1");
        ClearPanel(FirstPull + NextTapAfter - 10);
    }
    {
        SCOPED_TRACE("stage 3: interstitial, double tap on close");
        StageThreeEndsOnTheClearPanelAfterTheAd();
    }
    keep = HasFailure();
    if (keep)
        ADD_FAILURE() << "screenshots, script and log kept in " << dir;
}

// A 9:19.5 screen with a notch: the stage label stays below the notch (the
// in-game UI follows the safe area) and the banner is whole, its creative's
// ball at the left and PLAY button at the right both on screen.
TEST(GameWindowAspect, TallNotchedScreenKeepsTheUiInsideTheSafeArea)
{
    Engine::Testing::TempFolder temp("game-tall");
    const fs::path dir = temp.Path();
    const fs::path shot = dir / "tall.png";
    std::string output;
    ASSERT_EQ(
        RunGame(dir, 45,
                "--window-size 540x1170 --safe-area 0,34,540,1066 --screenshot-at 40:'" + shot.string() + "'",
                output),
        0)
        << output;
    Shot tall(shot);
    ASSERT_TRUE(tall.Loaded());
    ASSERT_EQ(tall.W, 540);
    ASSERT_EQ(tall.H, 1170);
    // Nothing of the label in the notch (the top 70 pixels), the label below
    // it (dimmed by the first run's tutorial).
    const auto light = [](Rgb c) { return c.R > 170 && c.G > 170 && c.B > 170; };
    EXPECT_LT(tall.Share(120, 0, 420, 70, light), 0.002) << "the label sits under the notch";
    EXPECT_GT(tall.Share(120, 70, 420, 220, light), 0.05) << "no label below the notch";
    // The banner's creative: the pale ball at the left edge, the yellow PLAY at the right.
    const auto yellow = [](Rgb c) { return c.R > 220 && c.G > 180 && c.B < 60; };
    EXPECT_GT(tall.Share(400, 1000, 540, 1170, yellow), 0.05) << "PLAY cut off";
    EXPECT_GT(tall.Share(0, 1040, 80, 1130, [](Rgb c) { return c.R > 200 && c.G > 190 && c.B > 170; }), 0.1)
        << "the banner's ball cut off";
    if (::testing::Test::HasFailure())
    {
        temp.Keep();
        ADD_FAILURE() << "the files are kept in " << dir;
    }
}

// The debug console (development builds) takes the touches on its panel: a
// full pull made on the open panel fires no shot; once the console is closed
// the game gets its touches again.
TEST(GameDeveloperOverlays, APullOnTheConsoleFiresNoShot)
{
    Engine::Testing::TempFolder temp("game-console");
    const fs::path dir = temp.Path();
    const Layout layout = Layout::FromScene();
    json frames = json::array();
    Tap(frames, 20, layout.Tap);            // the tutorial's tap: aiming is live
    Pull(frames, 50, layout);               // on the panel, open from frame 40
    Tap(frames, 80, {40.f, Height - 40.f}); // the CLOSE trigger
    Pull(frames, 100, layout, -60.f);       // the game's pull, aimed to the right
    std::ofstream(dir / "script.json") << json{{"frames", frames}}.dump(1);
    std::string output;
    ASSERT_EQ(RunGame(dir, 130, "--open-debug-console-at 40 --input '" + (dir / "script.json").string() + "'",
                      output),
              0)
        << output;
    // The shot's impulse is logged as "(x, y, z)": one shot, the game's (the
    // one aimed sideways; the panel's pull was straight).
    std::vector<std::string> shots;
    for (auto at = output.find("[info] ("); at != std::string::npos; at = output.find("[info] (", at + 1))
        shots.push_back(output.substr(at + 7, output.find('\n', at) - at - 7));
    ASSERT_EQ(shots.size(), 1u) << output;
    EXPECT_NE(shots[0].rfind("(0.00,", 0), 0u) << "the straight pull on the panel shot: " << shots[0];
    if (::testing::Test::HasFailure())
    {
        temp.Keep();
        ADD_FAILURE() << "the files are kept in " << dir;
    }
}

// In a real window on a virtual display, at the smallest and the largest
// portrait window and in a landscape one: the tutorial's own tap and pull
// (read from the UI scene and laid out on the game's area) clear stage 1,
// and NEXT loads stage 2. The landscape window shows the game in a centred
// 9:16 column; scripted touches are in that column's pixels.
TEST(GameWindowSizes, TheTutorialPullClearsStageOneAtAnyWindowSize)
{
    for (const auto& [w, h] : {std::pair{360, 640}, std::pair{1080, 1920}, std::pair{800, 600}})
    {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Engine::Testing::TempFolder temp("game-size");
        const fs::path dir = temp.Path();
        const int areaWidth = w * 16 > h * 9 ? static_cast<int>(std::lround(h * 9.0 / 16.0)) : w;
        const Layout layout = Layout::FromScene(areaWidth, h);
        json frames = json::array();
        Tap(frames, DismissTap, layout.Tap);
        Pull(frames, FirstPull, layout);
        Tap(frames, FirstPull + NextTapAfter, layout.Next);
        std::ofstream(dir / "script.json") << json{{"frames", frames}}.dump(1);
        std::string output;
        ASSERT_EQ(RunGame(dir, FirstPull + NextTapAfter + 20,
                          "--window-size " + std::to_string(w) + "x" + std::to_string(h) + " --input '" +
                              (dir / "script.json").string() + "'",
                          output, true),
                  0)
            << output;
        std::size_t loads = 0;
        for (auto at = output.find("MainGame : SceneLoaded"); at != std::string::npos;
             at = output.find("MainGame : SceneLoaded", at + 1))
            ++loads;
        EXPECT_EQ(loads, 2u) << "stage 1 then, after NEXT, stage 2: " << output;
        EXPECT_EQ(StoredStage(dir), 2) << output;
        if (areaWidth < w)
        {
            EXPECT_NE(output.find("game area " + std::to_string(areaWidth) + "x" + std::to_string(h) +
                                  " at " + std::to_string((w - areaWidth) / 2) + ",0"),
                      std::string::npos)
                << output;
        }
        if (::testing::Test::HasFailure())
        {
            temp.Keep();
            ADD_FAILURE() << "the files are kept in " << dir;
        }
    }
}

// The interstitial after stage 3, in a real window: its close button tapped
// twice, the second tap 0.3, 0.5 or 0.8 s after the first. The clear is kept
// (stage 4 stored), no stage is reloaded, and the clear panel is what shows.
TEST(GameWindowSizes, TappingTheAdsCloseTwiceKeepsTheClear)
{
    const Layout layout = Layout::FromScene();
    for (const float gap : {0.3f, 0.5f, 0.8f})
    {
        SCOPED_TRACE(gap);
        Engine::Testing::TempFolder temp("game-adclose");
        const fs::path dir = temp.Path();
        std::string output;
        ASSERT_TRUE(StoreProgress(dir, 3, false, output)) << output;
        json frames = json::array();
        constexpr int pullAt = 30;
        Pull(frames, pullAt, layout);
        // The ad is up after the celebration; its countdown has run out by here.
        constexpr int closeAt = pullAt + 390;
        const Point close{Width - CloseInset * CanvasScale, Height - CloseDown * CanvasScale};
        Tap(frames, closeAt, close);
        Tap(frames, closeAt + static_cast<int>(gap * 30.f + 0.5f), close);
        std::ofstream(dir / "script.json") << json{{"frames", frames}}.dump(1);
        const fs::path shot = dir / "after.png";
        const int lastFrame = closeAt + 60;
        ASSERT_EQ(RunGame(dir, lastFrame + 2,
                          "--input '" + (dir / "script.json").string() + "' --screenshot-at " +
                              std::to_string(lastFrame) + ":'" + shot.string() + "'",
                          output, true),
                  0)
            << output;
        std::size_t loads = 0, closed = 0;
        for (auto at = output.find("MainGame : SceneLoaded"); at != std::string::npos;
             at = output.find("MainGame : SceneLoaded", at + 1))
            ++loads;
        for (auto at = output.find("リザルト突入時のインステ広告 完了"); at != std::string::npos;
             at = output.find("リザルト突入時のインステ広告 完了", at + 1))
            ++closed;
        EXPECT_EQ(closed, 1u) << "the ad did not show and close: " << output;
        EXPECT_EQ(loads, 1u) << "a tap reached the restart button: " << output;
        EXPECT_EQ(StoredStage(dir), 4) << output;
        Shot after(shot);
        ASSERT_TRUE(after.Loaded()) << output;
        const int y = Height - static_cast<int>(layout.Next.Y);
        EXPECT_GT(after.Share(160, y - 30, 380, y + 30, NextGreen), 0.6) << "no clear panel";
        if (::testing::Test::HasFailure())
        {
            temp.Keep();
            ADD_FAILURE() << "the files are kept in " << dir;
        }
    }
}
