// Serves a folder on 127.0.0.1 for local play and manual checks of the
// download paths; misbehaviour per path is set with --stall/--slow/--fail/--drop.
#include <csignal>
#include <iostream>
#include <optional>
#include <thread>

#include <CLI/CLI.hpp>

#include "engine/app/CommandLine.h"
#include "tools/assetserver/AssetServer.h"

namespace
{
constexpr const char* Name = "quorl-assetserver";
// Only this flag passes between the signal handler and main. volatile sig_atomic_t is a type that
// a handler may portably write, so the handler does nothing else.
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
    app.add_option("--port", port, "port on 127.0.0.1 (0 picks a free one)")->check(CLI::Range(0, 65535));
    app.add_option("--stall", stall, "path answered with headers and then nothing");
    app.add_option("--drop", drop, "path whose connection is closed after the headers");
    app.add_option("--fail", fail, "PATH=STATUS answered with that status");
    app.add_option("--slow", slow, "PATH=BYTES sent BYTES at a time, 10 ms apart");
    Engine::App::AddVersionFlag(app, Name, QUORL_VERSION);
    if (const std::optional<int> done = Engine::App::ParseCommandLine(app, argc, argv, Name))
        return *done;

    Tools::AssetServer server(root);
    for (const auto& p : stall)
        server.Stall(p);
    // Zero bytes here means that the connection closes before any of the body is sent.
    for (const auto& p : drop)
        server.Drop(p, 0);
    // Cuts at the last '=', so the path may hold one itself: "/a=b=503" gives "/a=b" and 503. At
    // most nine digits are taken, which keeps stoul in range and lets the value fit the int that
    // Fail takes. Without '=' the number stays empty and is refused.
    auto split = [](const std::string& arg, const char* option)
    {
        const auto eq = arg.rfind('=');
        const std::string number = eq == std::string::npos ? std::string{} : arg.substr(eq + 1);
        if (number.empty() || number.size() > 9 ||
            number.find_first_not_of("0123456789") != std::string::npos)
            throw CLI::ValidationError(option, "expected PATH=NUMBER, got '" + arg + "'");
        return std::pair{arg.substr(0, eq), std::stoul(number)};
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
        // Started last, so the first request already meets the behaviours set above.
        server.Start(port);
    }
    catch (const CLI::ValidationError& e)
    {
        // ValidationError also derives from std::exception, so this handler has to come first for
        // a bad PATH=NUMBER to be reported as a usage error.
        return Engine::App::ReportParseError(app, e, Name);
    }
    catch (const std::exception& e)
    {
        std::cerr << Name << ": " << e.what() << "\n";
        return 1;
    }
    // endl flushes, so a script reading through a pipe gets the address, with the port picked for
    // 0, before the wait begins.
    std::cout << server.BaseUrl() << std::endl;
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    while (!stopRequested)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    server.Stop();
    return 0;
}
