// qn bundle build|inspect|fetch: build bundles and their custom manifest from
// source folders, show a manifest, and fetch a bundle with its dependencies
// through the asset loader, as the application would.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "engine/app/Application.h"
#include "engine/bundle/BundleCache.h"
#include "engine/core/FrameLoop.h"
#include "engine/net/WebRequest.h"
#include "framework/assetbundle/AssetBundleConfig.h"
#include "framework/assetbundle/AssetBundleUtil.h"
#include "framework/assetbundle/AssetLoader.h"
#include "framework/assetbundle/CustomAssetBundleManifest.h"
#include "tools/qn/CommandGroup.h"
#include "tools/qn/ToolIO.h"
#include "tools/qn/bundle/BundleSourceBuilder.h"

namespace QN::Tool
{
namespace
{

namespace AB = QN::AssetBundle;

// One line redrawn in place on a terminal; plain lines otherwise.
class ProgressBar
{
public:
    explicit ProgressBar(std::string label)
        : label(std::move(label))
        , terminal(isatty(fileno(stderr)) != 0)
    {
    }
    void Show(float fraction, const std::string& detail)
    {
        const int width = 30;
        const int filled = static_cast<int>(std::clamp(fraction, 0.f, 1.f) * width + 0.5f);
        const int percent = static_cast<int>(std::clamp(fraction, 0.f, 1.f) * 100.f + 0.5f);
        if (!terminal && percent == lastPercent)
            return;
        lastPercent = percent;
        const std::string line = fmt::format("{} [{}{}] {:3}% {}", label, std::string(filled, '#'),
                                             std::string(width - filled, ' '), percent, detail);
        if (terminal)
            std::cerr << "\r" << line << "\033[K" << std::flush;
        else
            std::cerr << line << "\n";
    }
    void Finish()
    {
        if (terminal)
            std::cerr << "\n";
    }

private:
    std::string label;
    bool terminal;
    int lastPercent = -1;
};

struct BundleOptions
{
    std::string source;
    std::string output;
    std::string platform = "Linux";
    std::string extension;
    std::string manifestExtension;
    std::string manifest;
    std::string url;
    std::string bundle;
    std::string cacheDir;
    float timeOut = 10.f;
    float limitSeconds = 120.f;
};

void RunBuild(const BundleOptions& o)
{
    ProgressBar bar("building");
    Bundle::BuildOptions options;
    options.Platform = o.platform;
    options.FilenameExtension = o.extension;
    options.CustomManifestExtension = o.manifestExtension;
    options.Progress = [&bar](std::size_t done, std::size_t total, const std::string& name)
    {
        bar.Show(static_cast<float>(done) / static_cast<float>(total),
                 fmt::format("{}/{} {}", done, total, name));
    };
    Bundle::BuildResult result;
    try
    {
        result = Bundle::BuildBundles(o.source, o.output, options);
    }
    catch (const std::exception& e)
    {
        bar.Finish();
        throw ToolError(std::string("bundle build: ") + e.what());
    }
    bar.Finish();
    for (const auto& b : result.Bundles)
        std::cout << fmt::format(
            "{}  {}  {} bytes{}\n", b.Hash, b.Name, b.FileSize,
            b.Dependencies.empty() ? "" : "  needs " + fmt::format("{}", fmt::join(b.Dependencies, ", ")));
    std::cout << "manifest: " << result.Manifest.string() << "\n";
}

void RunInspect(const BundleOptions& o)
{
    const std::string bytes = ReadFile(o.manifest);
    AB::CustomAssetBundleManifest manifest;
    std::string error;
    if (!manifest.TryLoad(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                          error))
        throw ToolError("bundle inspect: " + o.manifest + " is not a bundle manifest: " + error);
    std::cout << manifest.InfoDic().size() << " bundles\n";
    for (const auto& [name, info] : manifest.InfoDic())
    {
        std::cout << name << "\n";
        std::cout << "  hash:           " << info.Hash.ToString() << "\n";
        std::cout << "  file-name hash: " << info.FileNameHash.ToString() << "\n";
        std::cout << "  size:           " << info.FileSize << "\n";
        std::cout << "  by platform:    " << (info.ByPlatform ? "true" : "false") << "\n";
        std::cout << "  dependencies:   "
                  << (info.Dependencies.empty() ? "(none)"
                                                : fmt::format("{}", fmt::join(info.Dependencies, ", ")))
                  << "\n";
        const auto all = manifest.GetAllDependencies(name);
        if (all.size() != info.Dependencies.size())
            std::cout << "  load order:     " << fmt::format("{}", fmt::join(all, ", ")) << ", " << name
                      << "\n";
    }
}

// Splits ".../<folder>/<version>/<platform>" into the configuration's parts.
AB::AssetBundleConfig ConfigFromUrl(std::string url, float timeOut, std::string& platform)
{
    while (url.ends_with('/'))
        url.pop_back();
    std::vector<std::string> parts;
    for (int i = 0; i < 3; ++i)
    {
        const auto slash = url.rfind('/');
        if (slash == std::string::npos || slash < url.find("://") + 3)
            throw ToolError("bundle fetch: the address must end with <folder>/<version>/<platform>, e.g. "
                            "http://127.0.0.1:8080/bundles/1.0/Linux; got " +
                            url);
        parts.push_back(url.substr(slash + 1));
        url.erase(slash);
    }
    platform = parts[0];
    AB::AssetBundleConfig config;
    config.loadType = AB::LoadType::Network;
    config.defaultServerAddress = url + "/";
    config.assetBundleFolderName = parts[2];
    config.defaultAssetVersion = parts[1];
    config.timeOutSeconds = timeOut;
    return config;
}

void RunFetch(const BundleOptions& o)
{
    std::string platform;
    auto config = std::make_shared<AB::AssetBundleConfig>(ConfigFromUrl(o.url, o.timeOut, platform));
    if (platform != "Linux")
        throw ToolError("bundle fetch: this build reads the \"Linux\" platform folder; the address names \"" +
                        platform + "\"");
    AB::AssetBundleConfig::SetInstance(config);
    AB::AssetBundleUtil::Reset();
    const std::string cacheDir =
        !o.cacheDir.empty() ? o.cacheDir
                            : Engine::Application::DefaultPersistentDataPath("quorl") + "/BundleCache";
    Engine::BundleCache::SetDefaultFolder(cacheDir);

    bool finished = false;
    std::optional<std::string> failure;
    AB::AssetLoader::AddRetryHandlingEvent(
        [&failure](const AB::AssetBundleException& e, AB::Action, AB::Action critical, AB::Action)
        {
            failure = std::string("a bundle could not be loaded (") +
                      std::string(AB::ToString(e.ErrorType())) + ")";
            critical();
        });
    ProgressBar bar("fetching " + o.bundle);
    AB::AssetLoader::Initialize(
        [&]
        {
            const auto* manifest = AB::AssetLoader::Loader()->Manifest();
            if (!manifest->InfoDic().Contains(AB::NameUtil::ToLower(o.bundle)))
            {
                failure = "the manifest has no bundle named \"" + o.bundle + "\"";
                finished = true;
                return;
            }
            std::vector<std::string> cycle;
            const auto dependencies = manifest->GetAllDependencies(o.bundle, &cycle);
            if (!cycle.empty())
            {
                failure = fmt::format("the dependencies of \"{}\" form a cycle: {}; the manifest must be "
                                      "rebuilt without it",
                                      o.bundle, fmt::join(cycle, " -> "));
                finished = true;
                return;
            }
            std::cerr << "needs: "
                      << (dependencies.empty() ? "(nothing)"
                                               : fmt::format("{}", fmt::join(dependencies, ", ")))
                      << "\n";
            AB::AssetLoader::DownloadAsObservable(o.bundle).Subscribe(
                [&bar, &o](float progress)
                { bar.Show(progress, AB::AssetLoader::DownloadProgress(o.bundle) >= 1.f ? "" : o.bundle); },
                [&](std::exception_ptr e)
                {
                    if (!failure)
                    {
                        const auto* error = Engine::Rx::ErrorAs<AB::AssetBundleException>(e);
                        failure = error ? std::string("download failed (") +
                                              std::string(AB::ToString(error->ErrorType())) + ")"
                                        : Engine::Rx::ErrorMessage(e);
                    }
                    finished = true;
                },
                [&] { finished = true; });
        },
        [&](const AB::AssetBundleException& e)
        {
            failure = "the manifest could not be loaded (" + std::string(AB::ToString(e.ErrorType())) + ")";
            finished = true;
        });

    const auto started = std::chrono::steady_clock::now();
    auto last = started;
    while (!finished && !failure)
    {
        if (std::chrono::steady_clock::now() - started > std::chrono::duration<float>(o.limitSeconds))
        {
            failure = fmt::format("gave up after {} seconds", o.limitSeconds);
            break;
        }
        Engine::WebRequest::Wait(10);
        Engine::WebRequest::PollAll();
        const auto now = std::chrono::steady_clock::now();
        Engine::FrameLoop::RunFrame(std::chrono::duration<float>(now - last).count());
        last = now;
    }
    bar.Finish();
    AB::AssetLoader::ClearRetryHandlingEvents();
    if (failure)
        throw ToolError("bundle fetch " + o.bundle + " from " + o.url + ": " + *failure);
    std::cout << "fetched " << o.bundle << " into " << cacheDir << "\n";
}

void AddBundleCommands(CLI::App& group)
{
    auto options = std::make_shared<BundleOptions>();

    auto* build = group.add_subcommand("build", "Build one bundle per source folder and the custom manifest");
    build->add_option("SRC_DIR", options->source, "Folder of bundle folders")->required();
    build->add_option("OUT_DIR", options->output, "Output folder; bundles go to OUT_DIR/<platform>/")
        ->required();
    build->add_option("--platform", options->platform, "Platform folder name")->capture_default_str();
    build->add_option("--extension", options->extension, "Appended to every bundle file name");
    build->add_option("--manifest-extension", options->manifestExtension,
                      "Appended to the manifest file name");
    build->callback([options] { RunBuild(*options); });

    auto* inspect = group.add_subcommand("inspect", "Show the entries of a custom bundle manifest");
    inspect->add_option("MANIFEST", options->manifest, "Manifest file (\"-\" for standard input)")
        ->required();
    inspect->callback([options] { RunInspect(*options); });

    auto* fetch =
        group.add_subcommand("fetch", "Load a bundle and its dependencies through the asset loader");
    fetch->add_option("URL", options->url, "Base address: <server>/<folder>/<version>/Linux")->required();
    fetch->add_option("BUNDLE", options->bundle, "Bundle name")->required();
    fetch->add_option("--cache", options->cacheDir, "Bundle cache folder (default: the user data folder)");
    fetch->add_option("--timeout", options->timeOut, "Seconds without progress before a transfer fails")
        ->capture_default_str();
    fetch->callback([options] { RunFetch(*options); });
    group.require_subcommand(1);
}

const CommandGroup group{"bundle", "Build, inspect and fetch asset bundles", &AddBundleCommands};

} // namespace
} // namespace QN::Tool
