// qn bundle build|inspect|fetch: build bundles and their custom manifest from
// source folders, show a manifest, and fetch a bundle with its dependencies
// through the asset loader, as the application would.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "engine/app/Application.h"
#include "engine/bundle/BundleCache.h"
#include "engine/bundle/BundleRequest.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/LogSink.h"
#include "engine/net/WebRequest.h"
#include "qn/assetbundle/AssetBundleConfig.h"
#include "qn/assetbundle/AssetBundleUtil.h"
#include "qn/assetbundle/AssetLoader.h"
#include "qn/assetbundle/CustomAssetBundleManifest.h"
#include "qn/config/BasicConfig.h"
#include "tools/qn/CommandGroup.h"
#include "tools/qn/ToolIO.h"
#include "tools/qn/bundle/BundleSourceBuilder.h"
#include "tools/qn/bundle/ProgressLine.h"
#include "tools/qn/bundle/Watchdog.h"

namespace QN::Tool
{
namespace
{

namespace AB = QN::AssetBundle;

// Takes a double because a running fetch passes fractional byte counts. 1023 gives "1023 B", 1536
// gives "1.5 KiB", and MiB is the largest unit, so 5 GiB reads "5120.0 MiB".
std::string Bytes(double bytes)
{
    if (bytes < 1024)
        return fmt::format("{:.0f} B", bytes);
    if (bytes < 1024 * 1024)
        return fmt::format("{:.1f} KiB", bytes / 1024);
    return fmt::format("{:.1f} MiB", bytes / (1024 * 1024));
}

// Bytes and bundles of a fetch, from the records of the bundles it needs and
// their sizes in the manifest.
class FetchProgress
{
public:
    // Must run before ShowOn can draw anything, as it fills the table of names that ShowOn counts
    // against.
    void Expect(const AB::CustomAssetBundleManifest& manifest, const std::vector<std::string>& dependencies,
                const std::string& bundle)
    {
        const auto add = [&](const std::string& name)
        {
            // A negative size from the manifest counts as zero, so it cannot shrink the total.
            const std::int64_t size = std::max<std::int64_t>(manifest.GetAssetBundleFileSize(name), 0);
            // The emplace succeeds once per lower-cased name, so a bundle listed twice, or in
            // different case, adds its size only once.
            if (sizes.emplace(AB::NameUtil::ToLower(name), size).second)
                totalBytes += static_cast<double>(size);
        };
        for (const auto& dependency : dependencies)
            add(dependency);
        add(bundle);
    }
    void ShowOn(ProgressLine& line)
    {
        // Until the loader has a record list and Expect has run there is nothing to measure, and
        // the line is left as it was. The test for empty sizes also protects the division by their
        // count below.
        const auto* records = AB::AssetLoader::CachedAssetList();
        if (records == nullptr || sizes.empty())
            return;
        // Partial bytes are summed afresh on each call, while finished bundles accumulate in
        // `done` and `doneBytes`.
        double partial = 0;
        for (const auto& record : *records)
        {
            // The loader's list may hold records that are not part of this fetch; those are
            // skipped so that the figures stay within the expected total.
            const auto size = sizes.find(AB::NameUtil::ToLower(record->AssetBundleName()));
            if (size == sizes.end())
                continue;
            if (record->IsLoadCompleted())
            {
                // Only the first sighting of a completed record adds its bytes, although the same
                // record is met again on later frames.
                if (done.insert(size->first).second)
                    doneBytes += static_cast<double>(size->second);
            }
            else if (record->IsStartLoading())
                partial += record->Progress() * static_cast<double>(size->second);
        }
        const double bytes = doneBytes + partial;
        // With bundles of 3000 and 1000 bytes, the first finished and the second at 0.5, this is
        // 3500 / 4000 = 0.875. When the manifest gives no sizes, the share of finished bundles
        // stands in, which avoids dividing by zero.
        const float fraction = totalBytes > 0
                                   ? static_cast<float>(bytes / totalBytes)
                                   : static_cast<float>(done.size()) / static_cast<float>(sizes.size());
        line.Show(fraction, fmt::format("{}/{} bundles  {} of {}", done.size(), sizes.size(), Bytes(bytes),
                                        Bytes(totalBytes)));
    }

    // The last line of a fetch that ended well: everything arrived.
    void ShowComplete(ProgressLine& line) const
    {
        // Uses the expected totals rather than the records, because the fetch loop can end before
        // ShowOn has seen the last bundle complete.
        line.Show(1.f, fmt::format("{0}/{0} bundles  {1} of {1}", sizes.size(), Bytes(totalBytes)));
    }

private:
    std::unordered_map<std::string, std::int64_t> sizes; // lower-cased name -> file size
    std::unordered_set<std::string> done;
    double totalBytes = 0;
    double doneBytes = 0;
};

// One record serves all three commands, each reading only its own fields; `bundle` is shared by
// inspect and fetch. This works because exactly one subcommand runs per invocation.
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
    // This bounds a single transfer that makes no progress, whereas `limitSeconds` bounds the
    // whole fetch, however steadily it advances.
    float timeOut = 10.f;
    float limitSeconds = 120.f;
    std::size_t minimumRate = Engine::BundleRequest::DefaultMinimumRate;
    bool quiet = false;
    bool entries = false;
};

// The bundle commands work on the files they are given, never on the game's
// content: the framework's configuration is a default record (developer
// logging off) instead of the content's QN.Basic.Config.
void WithoutGameContent(void (*run)(const BundleOptions&), const BundleOptions& options)
{
    QN::BasicConfig::SetInstance(std::make_shared<QN::BasicConfig>());
    run(options);
}

void RunBuild(const BundleOptions& o)
{
    ProgressLine bar("building", o.quiet);
    Bundle::BuildOptions options;
    options.Platform = o.platform;
    options.FilenameExtension = o.extension;
    options.CustomManifestExtension = o.manifestExtension;
    // The callback holds a reference to `bar`, which is declared before `options` and so outlives
    // it. The casts keep the division from truncating to 0 until the last bundle.
    options.Progress = [&bar](std::size_t done, std::size_t total, const std::string& name)
    {
        bar.Show(static_cast<float>(done) / static_cast<float>(total),
                 fmt::format("{}/{} bundles  {}", done, total, name));
    };
    Bundle::BuildResult result;
    try
    {
        result = Bundle::BuildBundles(o.source, o.output, options);
    }
    catch (const std::exception& e)
    {
        // The bar is finished on the failing path as well as the normal one, before any further
        // text is printed.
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

// `loadOrder` asks for the walk through all indirect dependencies. The full listing passes false,
// so it prints direct dependencies only and does not repeat that walk for each entry.
void PrintEntry(const AB::CustomAssetBundleManifest& manifest, std::string_view name,
                const AB::CustomAssetBundleManifest::Info& info, bool loadOrder)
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
    if (!loadOrder)
        return;
    // A cycle has no valid load order, so when one is reported its path is printed in place of the
    // order. Otherwise the bundle itself comes last, after what it needs: dependencies a and b of
    // c print "a, b, c", and a bundle without any prints just its own name.
    std::vector<std::string> cycle;
    const auto all = manifest.GetAllDependencies(name, &cycle);
    if (!cycle.empty())
        std::cout << "  cycle:          " << fmt::format("{}", fmt::join(cycle, " -> ")) << "\n";
    else
        std::cout << "  load order:     " << fmt::format("{}", fmt::join(all, ", "))
                  << (all.empty() ? "" : ", ") << name << "\n";
}

// By default a summary whose size does not grow with the manifest; every
// entry with --entries; one entry with its whole load order with --bundle.
void RunInspect(const BundleOptions& o)
{
    const std::string bytes = ReadFile(o.manifest);
    AB::CustomAssetBundleManifest manifest;
    std::string error;
    if (!manifest.TryLoad(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                          error))
        throw ToolError("bundle inspect: " + o.manifest + " is not a bundle manifest: " + error);
    if (!o.bundle.empty())
    {
        // Manifest names are looked up in lower case, so the option's value is lowered first and
        // the user may type any case.
        const auto info = manifest.InfoDic().Find(AB::NameUtil::ToLower(o.bundle));
        if (!info)
            throw ToolError("bundle inspect: " + o.manifest + " has no bundle named \"" + o.bundle + "\"");
        PrintEntry(manifest, AB::NameUtil::ToLower(o.bundle), *info, true);
        return;
    }
    if (o.entries)
    {
        std::cout << manifest.InfoDic().size() << " bundles\n";
        for (const auto& [name, info] : manifest.InfoDic())
            PrintEntry(manifest, name, info, false);
        return;
    }
    // One pass gathers all the figures of the summary, and they are printed only after the cycle
    // search has finished too.
    std::int64_t totalSize = 0;
    std::size_t links = 0, withoutDependencies = 0, byPlatform = 0;
    std::string mostName;
    std::size_t mostCount = 0;
    // Field by field: the summary needs no entry's whole Info.
    const auto& entries = manifest.InfoDic();
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        const std::size_t dependencies = entries.DependencyCountAt(i);
        totalSize += entries.FileSizeAt(i);
        links += dependencies;
        withoutDependencies += dependencies == 0 ? 1 : 0;
        byPlatform += entries.ByPlatformAt(i) ? 1 : 0;
        // The strict comparison keeps the first of several bundles with equal counts. If no bundle
        // has a dependency the count stays 0 and the "most direct" line is left out.
        if (dependencies > mostCount)
        {
            mostName = entries.NameAt(i);
            mostCount = dependencies;
        }
    }
    const auto cycle = manifest.FindCycle();
    std::cout << manifest.InfoDic().size() << " bundles, " << Bytes(static_cast<double>(totalSize)) << " ("
              << totalSize << " bytes)\n";
    std::cout << "dependencies:        " << links << " direct links; " << withoutDependencies
              << " bundles need nothing\n";
    if (mostCount > 0)
        std::cout << "most direct:         " << mostName << " (" << mostCount << ")\n";
    std::cout << "by platform:         " << byPlatform << "\n";
    std::cout << "cycles:              "
              << (cycle.empty() ? "none" : fmt::format("{}", fmt::join(cycle, " -> "))) << "\n";
    std::cout << "(--entries lists every bundle; --bundle NAME shows one with its load order)\n";
}

// Splits ".../<folder>/<version>/<platform>" into the configuration's parts.
AB::AssetBundleConfig ConfigFromUrl(std::string url, float timeOut, std::string& platform)
{
    // Without this, an address ending in a slash would yield an empty platform name.
    while (url.ends_with('/'))
        url.pop_back();
    std::vector<std::string> parts;
    for (int i = 0; i < 3; ++i)
    {
        const auto slash = url.rfind('/');
        if (slash == std::string::npos || slash < url.find("://") + 3)
            throw UsageError("bundle fetch: the address must end with <folder>/<version>/<platform>, e.g. "
                             "http://127.0.0.1:8080/bundles/1.0/Linux; got " +
                             url);
        parts.push_back(url.substr(slash + 1));
        url.erase(slash);
    }
    // The parts were collected from the right, so index 0 is the platform, 1 the version and 2 the
    // folder.
    platform = parts[0];
    AB::AssetBundleConfig config;
    config.loadType = AB::LoadType::Network;
    // The loop erased the slash after the server part, so it is put back here.
    config.defaultServerAddress = url + "/";
    config.assetBundleFolderName = parts[2];
    config.defaultAssetVersion = parts[1];
    config.timeOutSeconds = timeOut;
    return config;
}

void RunFetch(const BundleOptions& o)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    if (!(o.limitSeconds > 0.f))
        throw UsageError("bundle fetch: --limit must be a positive number of seconds");
    // Both the limit check and the first frame's time step count from here, so the setup below is
    // included in each.
    const auto started = std::chrono::steady_clock::now();
    // Shared by the watchdog and the loop below, so the user reads the same reason whichever of
    // them notices the limit.
    const std::string gaveUp = fmt::format("gave up after {} seconds (--limit)", o.limitSeconds);
    // The overall limit holds while synchronous work runs too (reading a large
    // manifest, registering a deep request): the watchdog ends the process.
    const Watchdog watchdog(std::chrono::duration<float>(o.limitSeconds),
                            "qn: error: bundle fetch " + o.bundle + " from " + o.url + ": " + gaveUp + "\n");
    std::string platform;
    auto config = std::make_shared<AB::AssetBundleConfig>(ConfigFromUrl(o.url, o.timeOut, platform));
    // Refused before the loader is initialised, so a wrong platform folder is named as such and
    // not reported as a failed download.
    if (platform != "Linux")
        throw ToolError("bundle fetch: this build reads the \"Linux\" platform folder; the address names \"" +
                        platform + "\"");
    // The configuration, cache folder and minimum rate are all set before Initialize, which begins
    // the loading that depends on them.
    AB::AssetBundleConfig::SetInstance(config);
    AB::AssetBundleUtil::Reset();
    const std::string cacheDir =
        !o.cacheDir.empty() ? o.cacheDir
                            : Engine::Application::DefaultPersistentDataPath("quorl") + "/BundleCache";
    Engine::BundleCache::SetDefaultFolder(cacheDir);

    Engine::BundleRequest::SetMinimumRate(o.minimumRate);

    // The loader tells callers only the kind of a failure; its log says what
    // happened first (the transport's error with the address, and the bundle).
    std::string cause;
    // Only the first matching error line is kept, since later ones tend to be consequences of it.
    // The prefix is cut off so that the text reads well inside the final message.
    const Engine::Log::ListenerId causeListener = Engine::Log::AddListener(
        [&cause](Engine::Log::Level level, std::string_view line)
        {
            constexpr std::string_view prefix = "[QN.AssetBundle.AssetBundleLog] ";
            if (level == Engine::Log::Level::Error && cause.empty() && line.starts_with(prefix))
                cause = std::string(line.substr(prefix.size()));
        });
    // Removes the listener on every way out, exceptions included. It is declared after `cause`, so
    // it is destroyed first and the listener cannot write to a string that is already gone.
    struct RemoveListener
    {
        Engine::Log::ListenerId id;
        ~RemoveListener() { Engine::Log::RemoveListener(id); }
    } removeListener{causeListener};
    auto withCause = [&cause](std::string text) { return cause.empty() ? text : text + ": " + cause; };

    bool finished = false;
    std::optional<std::string> failure;
    // Nobody is there to answer a retry prompt, so the handler takes the critical action and
    // ignores the other two. `failure` is set before critical() is called, because that call may
    // lead to the download's error callback, which leaves an existing message alone.
    AB::AssetLoader::AddRetryHandlingEvent(
        [&failure, &withCause](const AB::AssetBundleException& e, AB::Action, AB::Action critical, AB::Action)
        {
            failure = withCause(std::string("a bundle could not be loaded (") +
                                std::string(AB::ToString(e.ErrorType())) + ")");
            critical();
        });
    ProgressLine bar("fetching " + o.bundle, o.quiet);
    FetchProgress progress;
    // The callbacks only record the outcome in `finished` and `failure`; the loop below watches
    // both, and the error is thrown from there rather than from inside the loader.
    AB::AssetLoader::Initialize(
        [&]
        {
            const auto* manifest = AB::AssetLoader::Loader()->Manifest();
            // Checked before the download so that a mistyped name gets its own message.
            if (!manifest->InfoDic().Contains(AB::NameUtil::ToLower(o.bundle)))
            {
                failure = "the manifest has no bundle named \"" + o.bundle + "\"";
                finished = true;
                return;
            }
            std::vector<std::string> cycle;
            const auto dependencies = manifest->GetAllDependencies(o.bundle, &cycle);
            // Stops before the download starts, since bundles that wait for each other have no
            // order in which they could load.
            if (!cycle.empty())
            {
                failure = fmt::format("the dependencies of \"{}\" form a cycle: {}; the manifest must be "
                                      "rebuilt without it",
                                      o.bundle, fmt::join(cycle, " -> "));
                finished = true;
                return;
            }
            // A long list is cut: its start shows the order, the count the size.
            constexpr std::size_t Shown = 20;
            // Goes to standard error, which leaves standard output with the result line alone.
            // With 25 dependencies the first 20 are listed, followed by "… and 5 more (25
            // bundles)".
            std::cerr << "needs: "
                      << (dependencies.empty() ? "(nothing)"
                          : dependencies.size() <= Shown
                              ? fmt::format("{}", fmt::join(dependencies, ", "))
                              : fmt::format(
                                    "{}, … and {} more ({} bundles)",
                                    fmt::join(dependencies.begin(), dependencies.begin() + Shown, ", "),
                                    dependencies.size() - Shown, dependencies.size()))
                      << "\n";
            // The expected sizes are recorded before the download starts, so the first progress
            // line already has its totals.
            progress.Expect(*manifest, dependencies, o.bundle);
            // The progress callback is empty because the loop reads progress from the loader's
            // records instead, which also gives byte and bundle counts.
            AB::AssetLoader::DownloadAsObservable(o.bundle).Subscribe(
                [](float) {},
                [&](std::exception_ptr e)
                {
                    // The retry handler may already have stored a more specific message, and that
                    // one is kept. Errors that are not an AssetBundleException are reported with
                    // their own text.
                    if (!failure)
                    {
                        const auto* error = Engine::Rx::ErrorAs<AB::AssetBundleException>(e);
                        failure = error ? withCause(std::string("download failed (") +
                                                    std::string(AB::ToString(error->ErrorType())) + ")")
                                        : Engine::Rx::ErrorMessage(e);
                    }
                    finished = true;
                },
                [&] { finished = true; });
        },
        [&](const AB::AssetBundleException& e)
        {
            failure = withCause("the manifest could not be loaded (" +
                                std::string(AB::ToString(e.ErrorType())) + ")");
            finished = true;
        });

    // Starts at the beginning of the fetch, so the first frame is given the time that setup has
    // used.
    auto last = started;
    // Either flag ends the loop: success sets only `finished`, and the retry handler sets only
    // `failure`.
    while (!finished && !failure)
    {
        // Catches the limit between frames and leaves through the normal cleanup; the watchdog is
        // for the case where a frame or callback does not return in time.
        if (std::chrono::steady_clock::now() - started > std::chrono::duration<float>(o.limitSeconds))
        {
            failure = gaveUp;
            break;
        }
        // No application loop runs in this tool, so this one drives the loader: wait for
        // transfers, poll them, then run a frame with the real time elapsed since the previous
        // one.
        Engine::WebRequest::Wait(10);
        Engine::WebRequest::PollAll();
        const auto now = std::chrono::steady_clock::now();
        Engine::FrameLoop::RunFrame(std::chrono::duration<float>(now - last).count());
        last = now;
        // When no line is being drawn, the walk over the records is skipped.
        if (bar.Active())
            progress.ShowOn(bar);
    }
    // After a failure the line keeps its last real figures instead of claiming that everything
    // arrived.
    if (!failure)
        progress.ShowComplete(bar);
    bar.Finish();
    // The handler refers to local variables of this function, so it must be removed before the
    // function returns or throws.
    AB::AssetLoader::ClearRetryHandlingEvents();
    if (failure)
        throw ToolError("bundle fetch " + o.bundle + " from " + o.url + ": " + *failure);
    std::cout << "fetched " << o.bundle << " into " << cacheDir << "\n";
}

void AddBundleCommands(CLI::App& group)
{
    // The parser writes into this object after the function has returned; the callbacks' copies of
    // the pointer keep it alive until then.
    auto options = std::make_shared<BundleOptions>();

    auto* build = group.add_subcommand("build", "Build one bundle per source folder and the custom manifest");
    build->add_option("SRC_DIR", options->source, "Folder of bundle folders")->required();
    build->add_option("OUT_DIR", options->output, "Output folder; bundles go to OUT_DIR/<platform>/")
        ->required();
    // capture_default_str puts the field's initial value into the help text, so the default is
    // stated only in BundleOptions.
    build->add_option("--platform", options->platform, "Platform folder name")->capture_default_str();
    build->add_option("--extension", options->extension, "Appended to every bundle file name");
    build->add_option("--manifest-extension", options->manifestExtension,
                      "Appended to the manifest file name");
    build->add_flag("--quiet", options->quiet,
                    "No progress line (there is none unless standard error is a terminal)");
    // The options are read when the callback runs, after parsing, so the lambda captures the
    // pointer and not a copy of the values.
    build->callback([options] { WithoutGameContent(RunBuild, *options); });

    auto* inspect = group.add_subcommand("inspect", "Show the entries of a custom bundle manifest");
    inspect->add_option("MANIFEST", options->manifest, "Manifest file (\"-\" for standard input)")
        ->required();
    inspect->add_flag("--entries", options->entries,
                      "List every bundle with its hash, size and dependencies");
    inspect->add_option("--bundle", options->bundle, "Show one bundle with its whole load order");
    inspect->callback([options] { WithoutGameContent(RunInspect, *options); });

    auto* fetch =
        group.add_subcommand("fetch", "Load a bundle and its dependencies through the asset loader");
    fetch->add_option("URL", options->url, "Base address: <server>/<folder>/<version>/Linux")->required();
    fetch->add_option("BUNDLE", options->bundle, "Bundle name")->required();
    fetch->add_option("--cache", options->cacheDir, "Bundle cache folder (default: the user data folder)");
    fetch
        ->add_option("--timeout", options->timeOut,
                     "Seconds without progress before a transfer (the manifest's too) fails")
        ->capture_default_str();
    fetch->add_option("--limit", options->limitSeconds, "Seconds the whole fetch may take")
        ->capture_default_str();
    fetch
        ->add_option("--min-rate", options->minimumRate,
                     "Bytes per second a bundle download must keep up over 10 seconds (0: no floor)")
        ->capture_default_str();
    fetch->add_flag("--quiet", options->quiet,
                    "No progress line (there is none unless standard error is a terminal)");
    fetch->callback([options] { WithoutGameContent(RunFetch, *options); });
    // Exactly one of the three must be given; the group name alone is a parse error.
    group.require_subcommand(1);
}

const CommandGroup group{"bundle", "Build, inspect and fetch asset bundles", &AddBundleCommands};

} // namespace
} // namespace QN::Tool
