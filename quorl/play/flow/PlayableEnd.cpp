/*
 * Keeps the last playable stage in one function-local static, which the command-line option writes
 * and EndsAfter reads.
 */
#include "quorl/play/flow/PlayableEnd.h"

#include <CLI/CLI.hpp>

#include "engine/app/App.h"
#include "engine/app/Application.h"

namespace Quorl::Game::PlayableEnd
{
namespace
{

int& LastStage()
{
    static int last = 0; // 0: the game goes on
    return last;
}

} // namespace

void RegisterFlag()
{
    Engine::App::RegisterFlags("playable",
                               [](CLI::App& cli)
                               {
                                   // Setting up the flags again drops a value left by an earlier
                                   // parse.
                                   LastStage() = 0;
                                   cli.add_option(
                                          "--playable-stages", LastStage(),
                                          "End on the host's install card after stage N (playable ads)")
                                       ->check(CLI::NonNegativeNumber);
                               });
}

bool EndsAfter(int stageId)
{
    // With N = 3, stage 2 goes on while 3 and later stages end; 0 turns the ending off.
    if (LastStage() <= 0 || stageId < LastStage())
        return false;
    Engine::Application::SignalHost("playable-end");
    return true;
}

} // namespace Quorl::Game::PlayableEnd
