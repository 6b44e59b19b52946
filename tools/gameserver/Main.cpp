// The reference game server on the command line. The initial shared key is
// read from the environment (QN_NETWORK_INITIAL_SHARED_KEY) or a file, never
// from the command line, and never printed.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include <CLI/CLI.hpp>

#include "tools/gameserver/GameServer.h"

int main(int argc, char** argv)
{
    CLI::App app{"Reference game server speaking the client's encrypted, signed wire format"};
    std::string host = "127.0.0.1";
    int port = 8080;
    std::string keyFile;
    std::vector<std::string> faults;
    app.add_option("--host", host, "address to listen on")->capture_default_str();
    app.add_option("--port", port, "port to listen on")->capture_default_str();
    app.add_option(
        "--initial-key-file", keyFile,
        "file whose first line is the initial shared key (default: $QN_NETWORK_INITIAL_SHARED_KEY)");
    app.add_option("--fault", faults,
                   "fault for the next request, repeatable: result:N, delay:MS, missing-hash, wrong-hash, "
                   "upper-hash, missing-result, not-gzip, gzip-not-base64, oversize, drop");
    CLI11_PARSE(app, argc, argv);

    std::string key;
    if (!keyFile.empty())
    {
        std::ifstream in(keyFile);
        if (!in || !std::getline(in, key))
        {
            std::cerr << "gameserver: cannot read the initial shared key from " << keyFile << "\n";
            return 2;
        }
    }
    else if (const char* env = std::getenv("QN_NETWORK_INITIAL_SHARED_KEY"))
    {
        key = env;
    }
    if (key.empty())
    {
        std::cerr << "gameserver: no initial shared key; set QN_NETWORK_INITIAL_SHARED_KEY or pass "
                     "--initial-key-file (at least 32 characters)\n";
        return 2;
    }
    try
    {
        QN::Tools::GameServer server(key);
        for (const auto& text : faults)
        {
            auto fault = QN::Tools::ParseFault(text);
            if (!fault)
            {
                std::cerr << "gameserver: unknown fault \"" << text << "\"\n";
                return 2;
            }
            server.PushFault(*fault);
        }
        std::cout << "gameserver: listening on http://" << host << ":" << port << "/" << std::endl;
        server.Run(host, port);
    }
    catch (const std::exception& e)
    {
        std::cerr << "gameserver: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
