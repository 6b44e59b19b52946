// The platform's flags come with Platform::Register, once, also for games
// that still add them through Options::AddFlags.
#include <gtest/gtest.h>

#include <algorithm>

#include <CLI/CLI.hpp>

#include "engine/app/App.h"
#include "engine/platform/Platform.h"
#include "engine/render/Screenshot.h"

using namespace Engine;

namespace
{

// Looks at the frame number alone, so each run below needs a number of its own; with one shared
// number the second check could match the first run's request.
bool Requested(std::int64_t frame)
{
    const auto& pending = Screenshot::Pending();
    return std::any_of(pending.begin(), pending.end(),
                       [frame](const ScreenshotRequest& r) { return r.Frame == frame; });
}

TEST(PlatformFlags, RegisteredOnceWhetherOrNotTheGameAddsThemToo)
{
    Platform::Register();
    const std::string data = std::string(QUORL_BINARY_DIR) + "/platform-flags-data";

    App::Options withOldHook;
    withOldHook.AddFlags = [](CLI::App& cli) { Platform::AddFlags(cli); };
    // One frame ends the run long before frame 100001, so the request is still pending when Run
    // returns.
    EXPECT_EQ(App::Run({"--headless", "--frames", "1", "--data-dir", data, "--screenshot-at",
                        "100001:" + data + "/a.png"},
                       withOldHook),
              0);
    EXPECT_TRUE(Requested(100001));

    EXPECT_EQ(App::Run({"--headless", "--frames", "1", "--data-dir", data, "--screenshot-at",
                        "100002:" + data + "/b.png"}),
              0);
    EXPECT_TRUE(Requested(100002));

    // The flag's own check still runs.
    EXPECT_NE(App::Run({"--headless", "--frames", "1", "--data-dir", data, "--screenshot-at", "soon"}), 0);

    // A bare parser without App::Run. CLI11 throws when an option name is added twice, so the
    // second AddFlags has to notice the flags already there.
    CLI::App cli;
    Platform::AddFlags(cli);
    EXPECT_NO_THROW(Platform::AddFlags(cli));
}

} // namespace
