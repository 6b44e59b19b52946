/*
 * Runs the account handshake as a chain of commands, each started from the success of the one
 * before, and reports every step as it ends. The server address comes from a command-line option
 * that is stored first, then checked and turned into a network configuration, then used to start
 * the run. The order is therefore RegisterFlag before the command line is parsed,
 * ConfigureFromFlag after it, and RunFromFlag last.
 */
#include "qn/network/ApiHandshake.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include <CLI/CLI.hpp>

#include "engine/app/App.h"
#include "engine/core/Log.h"
#include "qn/network/Commands.h"
#include "qn/network/NetworkException.h"
#include "qn/network/NetworkManager.h"

namespace QN::Network::ApiHandshake
{
namespace
{

std::optional<std::string>& FlagServer()
{
    static std::optional<std::string> server;
    return server;
}

std::string Describe(const NetworkException& e)
{
    return ToString(e.ClientErrorType()) + " (level " + ToString(e.ErrorLevel()) + ", id " +
           std::to_string(e.ErrorId()) + ")" + (e.Message().empty() ? "" : ": " + e.Message());
}

// Starts `command`; `next` runs with an empty text on success, else the failure.
void Step(const std::shared_ptr<CommandBase>& command, std::function<void(const std::string&)> next)
{
    // Shared by the copies of once held in the three events, so the first outcome wins: an error
    // followed by a critical event is reported only as the error.
    auto finished = std::make_shared<bool>(false);
    auto once = [finished, next](const std::string& failure)
    {
        if (*finished)
            return;
        *finished = true;
        next(failure);
    };
    // The events are set before Start, so an outcome raised during Start itself is not missed.
    command->SucceededEvent = [once] { once(""); };
    command->ErrorEvent = [once](const NetworkException& e) { once(Describe(e)); };
    command->CriticalEvent = [once] { once("interrupted"); };
    command->Start();
}

} // namespace

void Run(StepReport step, std::function<void(bool ok)> done)
{
    // The commands in order; entry only for an installation without an account.
    auto commands = std::make_shared<std::vector<std::shared_ptr<CommandBase>>>();
    commands->push_back(std::make_shared<GateOpen>());
    auto next = std::make_shared<std::function<void(std::size_t)>>();
    *next = [commands, step, done, next](std::size_t at)
    {
        // Index 1 is reached only after GateOpen has succeeded, so the account is looked up at
        // that point and not when the run begins. With an account the list becomes GateOpen,
        // UserLogin and ends at index 2; without one UserEntry goes between them and it ends at 3.
        if (at == 1 && commands->size() == 1)
        {
            if (!NetworkManager::IsEntry())
                commands->push_back(std::make_shared<UserEntry>());
            commands->push_back(std::make_shared<UserLogin>());
        }
        if (at == commands->size())
        {
            *next = nullptr; // ends the cycle through the captures
            return done(true);
        }
        const auto command = (*commands)[at];
        Step(command,
             [command, at, step, done, next](const std::string& failure)
             {
                 // Reported before the chain moves on, so the step reports come in command order
                 // and ahead of the final result.
                 step(command->ApiName(), failure);
                 // The first failure ends the run; the commands after it are not started.
                 if (!failure.empty())
                 {
                     *next = nullptr;
                     return done(false);
                 }
                 (*next)(at + 1);
             });
    };
    (*next)(0);
}

void UseServer(const std::string& url)
{
    const auto scheme = url.find("://");
    if (scheme == std::string::npos || !(url.starts_with("http://") || url.starts_with("https://")))
        throw std::invalid_argument("the game server address needs http:// or https://, got '" + url + "'");
    std::string host = url.substr(scheme + 3);
    host = host.substr(0, host.find('/'));
    if (host.empty())
        throw std::invalid_argument("the game server address names no host: '" + url + "'");
    NetworkConfig config;
    config.timeoutSeconds = 10.f;
    config.retryCount = 1;
    config.settingList.emplace_back(NetworkType::VM,
                                    url.starts_with("https") ? ProtocolType::Https : ProtocolType::Http, host,
                                    std::string());
    NetworkManager::SetConfig(std::move(config));
}

void RegisterFlag()
{
    Engine::App::RegisterFlags(
        "api-server",
        [](CLI::App& cli)
        {
            // Forgets the value of an earlier parse, so that a new command line without the option
            // leaves the flag empty.
            FlagServer().reset();
            cli.add_option_function<std::string>(
                "--api-server", [](const std::string& url) { FlagServer() = url; },
                "Talk to the game server at URL (http://HOST:PORT/) and run the account handshake at start "
                "(key: $QN_NETWORK_INITIAL_SHARED_KEY)");
        });
}

bool ConfigureFromFlag()
{
    // False means either that the option was not given or that its address was refused; only the
    // second is logged.
    if (!FlagServer())
        return false;
    try
    {
        UseServer(*FlagServer());
    }
    catch (const std::invalid_argument& e)
    {
        Engine::Log::Error("--api-server: {}", e.what());
        // Clearing the flag makes RunFromFlag do nothing, so no handshake starts against a server
        // that was never configured.
        FlagServer().reset();
        return false;
    }
    return true;
}

void RunFromFlag()
{
    if (!FlagServer())
        return;
    Engine::Log::Info("API handshake with {}", *FlagServer());
    Run(
        [](const std::string& api, const std::string& failure)
        {
            if (failure.empty())
                Engine::Log::Info("API handshake: {} ok", api);
            else
                Engine::Log::Error("API handshake: {} failed: {}", api, failure);
        },
        [](bool ok)
        {
            // A failed run needs no line here, because the step callback has already logged which
            // command failed and why.
            if (ok)
                Engine::Log::Info("API handshake: done");
        });
}

} // namespace QN::Network::ApiHandshake
