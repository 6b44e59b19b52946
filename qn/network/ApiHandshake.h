#pragma once
// The account handshake on the frame loop: gate/open, user/entry when this
// installation has no account yet, then user/login, one command after the
// other. `step` hears of each command as it ends (its API name and an empty
// text, or why it failed); `done` once the handshake ended (true: all worked).
//
// --api-server URL (an App flag, registered by NetworkManager::RegisterStartup)
// points the game at that game server and runs the handshake once the first
// scene has loaded, logging "API handshake: <api> ok" per step and
// "API handshake: done" (or "API handshake: <api> failed: <why>").
#include <functional>
#include <string>

namespace QN::Network::ApiHandshake
{

using StepReport = std::function<void(const std::string& api, const std::string& failure)>;
void Run(StepReport step, std::function<void(bool ok)> done);

// The connection settings for a server address such as http://127.0.0.1:8080/.
// Throws std::invalid_argument for an address without http(s)://.
void UseServer(const std::string& url);

void RegisterFlag();
// What the flag asks for, once the first scene is in: true when it set a server.
bool ConfigureFromFlag();
void RunFromFlag();

} // namespace QN::Network::ApiHandshake
