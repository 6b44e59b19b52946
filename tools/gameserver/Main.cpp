// The reference game server on the command line. The initial shared key is
// read from the environment (QN_NETWORK_INITIAL_SHARED_KEY) or a file, never
// from the command line, and never printed. It serves until SIGINT or SIGTERM
// and then stops cleanly; with --port 0 it takes a free port and prints it.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include <pthread.h>

#include <CLI/CLI.hpp>

#include "engine/app/CommandLine.h"
#include "tools/gameserver/GameServer.h"

namespace
{
constexpr const char* Name = "quorl-gameserver";
}

int main(int argc, char** argv)
{
    CLI::App app{"Reference game server speaking the client's encrypted, signed wire format"};
    std::string host = "127.0.0.1";
    int port = 8080;
    std::string keyFile;
    std::vector<std::string> faults;
    app.add_option("--host", host, "address to listen on")->capture_default_str();
    app.add_option("--port", port, "port to listen on (0: any free port, printed at start)")
        ->capture_default_str()
        ->check(CLI::Range(0, 65535));
    app.add_option(
        "--initial-key-file", keyFile,
        "file whose first line is the initial shared key (default: $QN_NETWORK_INITIAL_SHARED_KEY)");
    app.add_option("--fault", faults,
                   "fault for the next request, repeatable: result:N, delay:MS, missing-hash, wrong-hash, "
                   "upper-hash, missing-result, not-gzip, gzip-not-base64, oversize, drop");
    Engine::App::AddVersionFlag(app, Name, QUORL_VERSION);
    if (const std::optional<int> done = Engine::App::ParseCommandLine(app, argc, argv, Name))
        return *done;

    std::string key;
    if (!keyFile.empty())
    {
        std::ifstream in(keyFile);
        if (!in || !std::getline(in, key))
        {
            std::cerr << Name << ": cannot read the initial shared key from " << keyFile << "\n";
            return 2;
        }
    }
    else if (const char* env = std::getenv("QN_NETWORK_INITIAL_SHARED_KEY"))
    {
        key = env;
    }
    if (key.empty())
    {
        std::cerr << Name
                  << ": no initial shared key; set QN_NETWORK_INITIAL_SHARED_KEY or pass "
                     "--initial-key-file (at least 32 characters)\n";
        return 2;
    }
    // Blocked before any server thread exists, so every thread inherits the
    // mask and the stop signals reach only the sigwait below.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    try
    {
        QN::Tools::GameServer server(key);
        for (const auto& text : faults)
        {
            auto fault = QN::Tools::ParseFault(text);
            if (!fault)
            {
                std::cerr << Name << ": unknown fault \"" << text << "\"\n";
                return 2;
            }
            server.PushFault(*fault);
        }
        const int bound = server.Start(host, port);
        std::cout << Name << ": listening on http://" << host << ":" << bound << "/" << std::endl;
        int received = 0;
        sigwait(&stopSignals, &received);
        server.Stop();
        std::cout << Name << ": stopped" << std::endl;
    }
    catch (const std::exception& e)
    {
        std::cerr << Name << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}
