// The application loop: flags, headless fixed-time frames, quitting, start-up
// order, paths, and a window backend plugged in through the factory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/app/App.h"
#include "engine/app/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Module.h"
#include "engine/core/SceneManager.h"
#include "engine/core/StartupHooks.h"
#include "engine/core/Time.h"

using namespace Engine;

namespace
{

// What the component and hooks saw; null outside a test so hooks registered
// by earlier tests stay silent.
struct Record
{
    int Updates = 0;
    std::vector<float> Deltas;
    std::vector<std::string> Events;
    // Zero means do not quit. Frames count from 1, so it cannot be mistaken for a real frame.
    int QuitAtFrame = 0;
    int QuitCode = 0;
};
// SetUp points this at the running test's record and TearDown clears it. The hooks stay registered
// for the whole process, so they must check it before each use.
Record* current = nullptr;

// The command line parser writes here through references bound in the Add callback, so the object
// has to outlive each run's parsing.
struct Probe
{
    int Value = 0;
    bool FailApply = false;
    bool FailFinish = false;
};
Probe probe;

class Ticker : public Component
{
protected:
    void Update() override
    {
        if (!current)
            return;
        ++current->Updates;
        current->Deltas.push_back(Time::DeltaTime());
        // Quit is called after the update has been counted, so quitting at frame 4 leaves Updates
        // at 4.
        if (current->QuitAtFrame && Time::FrameCount() == current->QuitAtFrame)
            Application::Quit(current->QuitCode);
    }
    void OnDestroy() override
    {
        if (current)
            current->Events.push_back("ticker destroyed");
    }
};

class AppRun : public testing::Test
{
protected:
    // Scenes, hooks, flags and modules are registered for the whole process. Doing it once per
    // suite keeps the event lists exact; in SetUp, each further test would add another set of
    // callbacks and repeat the events.
    static void SetUpTestSuite()
    {
        SceneManager::RegisterSceneBuilder("AppTestScene",
                                           [](Scene&)
                                           {
                                               if (current)
                                                   current->Events.push_back("scene built");
                                               GameObject::Create("Ticker")->AddComponent<Ticker>();
                                           });
        StartupHooks::RuntimeInitializeOnLoad(
            RuntimeInitializeLoadType::BeforeSceneLoad,
            []
            {
                // Looking for the ticker shows on which side of the scene build the hook ran:
                // absent before it, present after it.
                if (current)
                    current->Events.push_back(std::string("before load, ticker ") +
                                              (GameObject::Find("Ticker") ? "present" : "absent"));
            });
        StartupHooks::RuntimeInitializeOnLoad(
            RuntimeInitializeLoadType::AfterSceneLoad,
            []
            {
                if (current)
                    current->Events.push_back(std::string("after load, ticker ") +
                                              (GameObject::Find("Ticker") ? "present" : "absent"));
            });
        // A module's flags: --probe N is seen by Apply; --probe-fail makes
        // Apply fail, --probe-finish-fail makes Finish fail.
        App::RegisterFlags({.Name = "probe",
                            .Add =
                                [](CLI::App& cli)
                            {
                                // Each run adds the flags again, so the reset here keeps one run's
                                // values out of the next. Without it, --probe-fail from the first
                                // run of the failure test would also stop the runs after it.
                                probe = {};
                                cli.add_option("--probe", probe.Value, "test module value");
                                cli.add_flag("--probe-fail", probe.FailApply, "test module: fail to start");
                                cli.add_flag("--probe-finish-fail", probe.FailFinish,
                                             "test module: fail to finish");
                            },
                            .Apply =
                                [](std::string& error)
                            {
                                if (current)
                                    current->Events.push_back("probe apply " + std::to_string(probe.Value));
                                // Returning false stops the run, and the text says why. Finish
                                // below follows the same convention.
                                if (probe.FailApply)
                                    error = "--probe-fail: asked to fail";
                                return !probe.FailApply;
                            },
                            .Finish =
                                [](std::string& error)
                            {
                                if (current)
                                    current->Events.push_back("probe finish after " +
                                                              std::to_string(current->Updates) + " updates");
                                if (probe.FailFinish)
                                    error = "--probe-finish-fail: asked to fail";
                                return !probe.FailFinish;
                            }});
        // Registered after "probe": applied after it, finished before it.
        App::RegisterFlags({.Name = "second",
                            .Add = {},
                            .Apply =
                                [](std::string&)
                            {
                                if (current)
                                    current->Events.push_back("second apply");
                                return true;
                            },
                            .Finish =
                                [](std::string&)
                            {
                                if (current)
                                    current->Events.push_back("second finish");
                                return true;
                            }});
        Modules::Register({"app-test-module",
                           []
                           {
                               if (current)
                                   current->Events.push_back("module init");
                           },
                           []
                           {
                               if (current)
                                   current->Events.push_back("module shutdown");
                           }});
    }

    void SetUp() override
    {
        current = &record;
        // Each test has a data folder of its own, named after it. It is removed first, so a test
        // can tell whether the run created it.
        dataDir = std::filesystem::path(QUORL_BINARY_DIR) / "app-test-data" /
                  testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(dataDir);
    }
    // The record is a member of the fixture and is destroyed after this, so the pointer must not
    // stay behind for later callbacks.
    void TearDown() override { current = nullptr; }

    // Adds the test's data folder to the arguments, which keeps the runs out of the user's real
    // one. The vector is taken by value, so the caller's list stays unchanged.
    int Run(std::vector<std::string> args)
    {
        args.insert(args.end(), {"--data-dir", dataDir.string()});
        return App::Run(args);
    }

    Record record;
    std::filesystem::path dataDir;
};

TEST_F(AppRun, HeadlessRunsTheGivenFramesAtTheFixedFrameTime)
{
    int code = Run({"--headless", "--frames", "5", "--frame-time", "0.05", "--scene", "AppTestScene"});
    EXPECT_EQ(code, 0);
    // Drops the events of the two flag sets, which have their own test, and leaves the order of
    // modules, hooks and scene.
    std::erase_if(record.Events, [](const std::string& e)
                  { return e.find("apply") != std::string::npos || e.find("finish") != std::string::npos; });
    EXPECT_EQ(record.Updates, 5);
    // Compared exactly, because in a fixed-time run the delta is the given value itself and not a
    // measured time.
    EXPECT_EQ(record.Deltas, std::vector<float>(5, 0.05f));
    EXPECT_TRUE(Application::IsHeadless());
    EXPECT_EQ(Application::PersistentDataPath(), dataDir.string());
    EXPECT_TRUE(std::filesystem::is_directory(dataDir));
    // The module brackets everything else: it starts before the first hook and shuts down after
    // the scene's objects are destroyed.
    EXPECT_EQ(record.Events, (std::vector<std::string>{"module init", "before load, ticker absent",
                                                       "scene built", "after load, ticker present",
                                                       "ticker destroyed", "module shutdown"}));
}

TEST_F(AppRun, QuitEndsTheLoopWithItsExitCode)
{
    record.QuitAtFrame = 4;
    record.QuitCode = 3;
    // Without --frames, the ticker's Quit is what ends this loop.
    int code = Run({"--headless", "--scene", "AppTestScene"});
    EXPECT_EQ(code, 3);
    EXPECT_EQ(record.Updates, 4);
}

TEST_F(AppRun, MissingFirstSceneFailsTheRun)
{
    // The frame count bounds the run, so a missing scene that went unnoticed would end with code 0
    // and fail the check instead of hanging.
    int code = Run({"--headless", "--frames", "100", "--scene", "NoSuchScene"});
    EXPECT_EQ(code, 1);
}

TEST_F(AppRun, BadFlagsAreRejected)
{
    // The loop variable is a copy, since the elements of an initializer list are const and the
    // body appends to it.
    for (std::vector<std::string> args :
         {std::vector<std::string>{"--frames", "-1"}, std::vector<std::string>{"--frame-time", "0"},
          std::vector<std::string>{"--frames", "many"}, std::vector<std::string>{"--no-such-flag"}})
    {
        SCOPED_TRACE(args.front());
        // Appended at the end so that the front of the list stays the bad flag, which the trace
        // line names.
        args.push_back("--headless");
        EXPECT_NE(Run(args), 0);
        EXPECT_EQ(record.Updates, 0);
    }
}

TEST_F(AppRun, ModuleFlagsAreParsedAppliedBeforeStartAndFinishedAfterTheLoop)
{
    EXPECT_EQ(Run({"--headless", "--frames", "3", "--probe", "7", "--scene", "AppTestScene"}), 0);
    // Flag sets are applied in the order of registration and finished in reverse. Finish comes
    // after the last of the 3 updates but before the scene is torn down, so it can still see the
    // scene's objects.
    EXPECT_EQ(record.Events, (std::vector<std::string>{
                                 "probe apply 7", "second apply", "module init", "before load, ticker absent",
                                 "scene built", "after load, ticker present", "second finish",
                                 "probe finish after 3 updates", "ticker destroyed", "module shutdown"}));
}

TEST_F(AppRun, ModuleFlagFailuresEndTheRunWithCodeOne)
{
    // Apply fails: nothing starts, the sets applied before it finish.
    EXPECT_EQ(Run({"--headless", "--frames", "3", "--probe-fail", "--scene", "AppTestScene"}), 1);
    EXPECT_EQ(record.Updates, 0);
    // The probe's own Apply is the last thing to happen: "second" is not applied, no Finish runs
    // and no module starts. The 0 is the probe's default value, as --probe was not given.
    EXPECT_EQ(record.Events, (std::vector<std::string>{"probe apply 0"}));

    // Finish fails after a good run: the exit code says so.
    record = {};
    // The record was reset in place, so current still points at it and the events start afresh.
    EXPECT_EQ(Run({"--headless", "--frames", "2", "--probe-finish-fail", "--scene", "AppTestScene"}), 1);
    EXPECT_EQ(record.Updates, 2);

    // A game's own exit code is kept when Finish fails.
    record = {};
    record.QuitAtFrame = 1;
    record.QuitCode = 4;
    // Both the quit code 4 and the failing Finish, worth 1, compete here, and the code from the
    // game wins.
    EXPECT_EQ(Run({"--headless", "--probe-finish-fail", "--scene", "AppTestScene"}), 4);
}

TEST_F(AppRun, WindowedWithoutBackendFailsClearly)
{
    // This test depends on no factory being registered, which is why the window test further down
    // clears its own after the run.
    ASSERT_FALSE(App::HasWindowBackend());
    EXPECT_EQ(Run({"--frames", "1"}), 1);
}

TEST_F(AppRun, PathsFollowFlagsAndDefaults)
{
    // The trailing slash is there on purpose: the paths checked below come back without it, and
    // StreamingAssets is joined with a single slash.
    EXPECT_EQ(Run({"--headless", "--frames", "1", "--content", "/tmp/some-content/"}), 0);
    EXPECT_EQ(Application::ContentDir(), "/tmp/some-content");
    EXPECT_EQ(Application::DataPath(), "/tmp/some-content");
    EXPECT_EQ(Application::StreamingAssetsPath(), "/tmp/some-content/StreamingAssets");
    EXPECT_STREQ(Application::Platform(), "Linux");

    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    // Copied into a string because the setenv calls below may overwrite or free the storage getenv
    // points to.
    std::string savedXdg = oldXdg ? oldXdg : "";
    setenv("XDG_DATA_HOME", "/xdg/data/", 1);
    EXPECT_EQ(Application::DefaultPersistentDataPath("quorl"), "/xdg/data/quorl");
    setenv("XDG_DATA_HOME", "relative/ignored", 1); // not absolute: ignored as the XDG rules say
    // Makes sure HOME is set, because the expectation below builds a std::string from it and a
    // null pointer there would be undefined behaviour.
    setenv("HOME", std::getenv("HOME") ? std::getenv("HOME") : "/root", 1);
    EXPECT_EQ(Application::DefaultPersistentDataPath("quorl"),
              std::string(std::getenv("HOME")) + "/.local/share/quorl");
    // The old pointer now serves only to tell "was set" from "was not set". A variable that was
    // missing is removed again, not left behind as an empty one.
    if (oldXdg)
        setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

TEST_F(AppRun, RequiredContentMissingStopsBeforeAnythingStarts)
{
    App::Options options;
    options.RequireContent = true;
    // Lies inside the data folder that SetUp removed, so it cannot exist at this point.
    const std::string missing = (dataDir / "no-such-content").string();
    EXPECT_EQ(App::Run({"--headless", "--frames", "3", "--scene", "AppTestScene", "--content", missing,
                        "--data-dir", dataDir.string()},
                       options),
              1);
    EXPECT_EQ(record.Updates, 0);

    // Creating the folder is the only change between the two runs, so it alone turns code 1 into
    // code 0. An empty folder is enough.
    std::filesystem::create_directories(missing);
    EXPECT_EQ(App::Run({"--headless", "--frames", "3", "--scene", "AppTestScene", "--content", missing,
                        "--data-dir", dataDir.string()},
                       options),
              0);
    EXPECT_EQ(Application::ContentDir(), missing);
}

TEST_F(AppRun, OpenUrlRefusesOtherSchemesAndDoesNothingHeadless)
{
    Application::Configure({});
    EXPECT_FALSE(Application::OpenURL("file:///etc/passwd"));
    // The scheme is accepted here; it is the line break inside the address that gets it refused.
    EXPECT_FALSE(Application::OpenURL("https://example.com/\n--help"));
    EXPECT_FALSE(Application::OpenURL("https://example.com/")); // headless
}

// A window backend stand-in: the window "closes" after three frames.
class ClosingWindow final : public Backend
{
public:
    // App builds the window itself through the factory, so the test has no instance to ask and
    // collects the calls through this pointer. It must be set before the run, as Init writes to it
    // unchecked.
    static inline std::vector<std::string>* Calls = nullptr;

    bool Init(const BackendConfig& config, std::string&) override
    {
        Calls->push_back("init " + config.Title);
        return true;
    }
    // Returning true means the window wants to close. The count reaches 1, 2 and 3 for three
    // frames, and the fourth call ends the loop.
    bool PumpEvents() override { return ++pumps > 3; }
    void BeginFrame() override { Calls->push_back("begin"); }
    void EndFrame() override { Calls->push_back("end"); }
    void Shutdown() override { Calls->push_back("shutdown"); }
    bool IsHeadless() const override { return false; }
    bool PacesFrames() const override { return true; }
    std::string Clipboard() const override { return "from window"; }

private:
    int pumps = 0;
};

TEST_F(AppRun, WindowBackendFromTheFactoryDrivesTheLoopUntilClosed)
{
    std::vector<std::string> calls;
    ClosingWindow::Calls = &calls;
    App::RegisterWindowBackendFactory([] { return std::make_unique<ClosingWindow>(); });
    int code = Run({"--scene", "AppTestScene"});
    // Cleared before the checks, so later tests find no window backend again, even if an
    // expectation here fails.
    App::RegisterWindowBackendFactory(nullptr);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(record.Updates, 3);
    EXPECT_FALSE(Application::IsHeadless());
    // The fourth pump comes before any BeginFrame, so there are three complete begin and end pairs
    // and no half-drawn frame before the shutdown.
    EXPECT_EQ(calls, (std::vector<std::string>{"init quorl", "begin", "end", "begin", "end", "begin", "end",
                                               "shutdown"}));
}

} // namespace
