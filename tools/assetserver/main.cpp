// Serves a folder on 127.0.0.1 for local play and manual checks of the
// download paths; misbehaviour per path is set with --stall/--slow/--fail/--drop.
#include <csignal>
#include <iostream>
#include <thread>

#include <CLI/CLI.hpp>

#include "tools/assetserver/AssetServer.h"

namespace
{
volatile std::sig_atomic_t stopRequested = 0;
void OnSignal(int)
{
    stopRequested = 1;
}
} // namespace

int main(int argc, char** argv)
{
    CLI::App app{"Loopback asset server"};
    std::string root = ".";
    int port = 0;
    std::vector<std::string> stall, drop;
    std::vector<std::string> fail, slow;
    app.add_option("--root", root, "folder to serve")->check(CLI::ExistingDirectory);
    app.add_option("--port", port, "port on 127.0.0.1 (0 picks a free one)");
    app.add_option("--stall", stall, "path answered with headers and then nothing");
    app.add_option("--drop", drop, "path whose connection is closed after the headers");
    app.add_option("--fail", fail, "PATH=STATUS answered with that status");
    app.add_option("--slow", slow, "PATH=BYTES sent BYTES at a time, 10 ms apart");
    CLI11_PARSE(app, argc, argv);

    Tools::AssetServer server(root);
    for (const auto& p : stall)
        server.Stall(p);
    for (const auto& p : drop)
        server.Drop(p, 0);
    auto split = [](const std::string& arg, const char* option)
    {
        const auto eq = arg.rfind('=');
        if (eq == std::string::npos)
            throw CLI::ValidationError(option, "expected PATH=NUMBER, got '" + arg + "'");
        return std::pair{arg.substr(0, eq), std::stoul(arg.substr(eq + 1))};
    };
    try
    {
        for (const auto& f : fail)
        {
            auto [path, status] = split(f, "--fail");
            server.Fail(path, static_cast<int>(status));
        }
        for (const auto& s : slow)
        {
            auto [path, bytes] = split(s, "--slow");
            server.Slow(path, bytes, std::chrono::milliseconds(10));
        }
        server.Start(port);
    }
    catch (const std::exception& e)
    {
        std::cerr << "assetserver: " << e.what() << "\n";
        return 1;
    }
    std::cout << server.BaseUrl() << std::endl;
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    while (!stopRequested)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    server.Stop();
    return 0;
}
