// --physics-dump prints every step of the run on standard output, and only
// for that run.
#include <gtest/gtest.h>

#include "engine/app/App.h"
#include "engine/core/SceneManager.h"
#include "engine/physics/PhysicsModule.h"
#include "tests/engine/physics/PhysicsTestScene.h"

namespace Engine::PhysicsTest
{
namespace
{

// Runs the app twice in one process over the same ground-and-ball scene and checks what it prints.
// The module and the scene builder are registered once, before either run, because both runs ask
// for the scene by name. The two argument lists differ only in the dump flag.
TEST(PhysicsFlags, PhysicsDumpPrintsTheStepsOfTheRun)
{
    Physics::Register();
    SceneManager::RegisterSceneBuilder("PhysicsFlagsScene",
                                       [](Scene&)
                                       {
                                           Ground();
                                           Ball("Ball", {0.f, 0.5f, 0.f});
                                       });
    const std::string data = std::string(QUORL_BINARY_DIR) + "/physics-flags-data";
    auto run = [&](bool dump)
    {
        std::vector<std::string> args{"--headless", "--frames", "3",       "--frame-time",     "0.02",
                                      "--data-dir", data,       "--scene", "PhysicsFlagsScene"};
        if (dump)
            args.push_back("--physics-dump");
        // Capture starts just before the run and ends right after it, so each returned text
        // belongs to one run alone.
        testing::internal::CaptureStdout();
        EXPECT_EQ(App::Run(args), 0);
        return testing::internal::GetCapturedStdout();
    };
    const std::string dumped = run(true);
    EXPECT_NE(dumped.find("\"Ball\" dynamic"), std::string::npos) << dumped;
    EXPECT_NE(dumped.find("step "), std::string::npos) << dumped;
    // The dump run comes first, so a dump setting that outlived its run would show up here.
    const std::string quiet = run(false);
    EXPECT_EQ(quiet.find("step "), std::string::npos) << quiet;
}

} // namespace
} // namespace Engine::PhysicsTest
