#include "tools/qn/bundle/BundleSourceBuilder.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <stdexcept>

#include "engine/bundle/AssetBundleBuilder.h"
#include "engine/bundle/Hash128.h"
#include "qn/assetbundle/CustomAssetBundleManifest.h"
#include "qn/assetbundle/NameUtil.h"

namespace QN::Tool::Bundle
{
namespace
{

namespace fs = std::filesystem;
using QN::AssetBundle::CustomAssetBundleManifest;

// Optional list of needed bundles inside a bundle folder. Collect leaves this file out of the
// packed assets.
constexpr const char* DependencyFile = "bundle.deps";

struct SourceBundle
{
    std::string Name;
    fs::path Folder;
    std::vector<fs::path> Files;
    std::vector<std::string> Dependencies;
};

std::string ReadAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + file.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A bundle name as stored: lower case; a name that is not valid UTF-8 is refused.
std::string BundleName(std::string_view name, const fs::path& where)
{
    auto lower = QN::AssetBundle::LowerCaseUtf8(name);
    // The refused name goes through Printable, as does the path, because the raw bytes are not
    // valid text to put in a message.
    if (!lower)
        throw std::runtime_error("bundle name \"" + QN::AssetBundle::NameUtil::Printable(name) + "\" (" +
                                 QN::AssetBundle::NameUtil::Printable(where.string()) +
                                 ") is not valid UTF-8; rename it");
    return std::move(*lower);
}

// Reads one bundle name per line. "#" starts a comment, and blank lines are skipped. The line "
// UI/Common # shared" gives "ui/common"; spaces inside a name are kept. The "\r" in the trimmed
// set handles files with Windows line ends. Order and duplicates are kept as written.
std::vector<std::string> ReadDependencies(const fs::path& file)
{
    std::vector<std::string> names;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
    {
        if (const auto hash = line.find('#'); hash != std::string::npos)
            line.erase(hash);
        const auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos)
            continue;
        const auto last = line.find_last_not_of(" \t\r");
        names.push_back(BundleName(line.substr(first, last - first + 1), file));
    }
    return names;
}

// Makes one bundle of each folder that directly holds files, named by its lower-cased path below
// the source folder; a nested folder is a bundle of its own and not part of its parent. The map
// returns the bundles sorted by name, which makes the build order repeatable.
std::vector<SourceBundle> Collect(const fs::path& sourceDir)
{
    std::map<std::string, SourceBundle> bundles;
    for (const auto& entry : fs::recursive_directory_iterator(sourceDir))
    {
        // Skipped before a map entry is made, so a folder that holds only bundle.deps does not
        // become an empty bundle.
        if (!entry.is_regular_file() || entry.path().filename() == DependencyFile)
            continue;
        const fs::path folder = entry.path().parent_path();
        const fs::path relative = fs::relative(folder, sourceDir);
        // Such a file would belong to a bundle without a name.
        if (relative.empty() || relative == ".")
            throw std::runtime_error("file " + entry.path().string() +
                                     " lies directly in the source folder; put it in a bundle folder");
        // generic_string uses "/" between folders on all platforms, so names do not depend on the
        // system's separator.
        const std::string name = BundleName(relative.generic_string(), folder);
        auto& bundle = bundles[name];
        bundle.Name = name;
        bundle.Folder = folder;
        bundle.Files.push_back(entry.path());
    }
    std::vector<SourceBundle> result;
    for (auto& [name, bundle] : bundles)
    {
        // Directory iteration has no defined order. Sorting fixes the order in which files enter
        // the archive and the hash input, so the same sources give the same hash input.
        std::sort(bundle.Files.begin(), bundle.Files.end());
        if (fs::exists(bundle.Folder / DependencyFile))
            bundle.Dependencies = ReadDependencies(bundle.Folder / DependencyFile);
        result.push_back(std::move(bundle));
    }
    return result;
}

// A value that becomes part of an output path must stay one file-name part.
void CheckPathPart(const std::string& value, const char* what, bool mayBeEmpty)
{
    // The length 3 is needed because the searched set contains a zero character, at which a plain
    // C string would end. "Linux" and ".bundle" pass; "a/b" and "v1..2" are refused.
    const bool bad = value.find_first_of(std::string("/\\\0", 3)) != std::string::npos ||
                     value.find("..") != std::string::npos || (!mayBeEmpty && value.empty()) ||
                     !QN::AssetBundle::IsValidUtf8(value);
    if (bad)
        throw std::runtime_error(
            std::string(what) + " \"" + QN::AssetBundle::NameUtil::Printable(value) +
            "\" cannot be used: it becomes part of a file name, so it must be valid UTF-8 " +
            (mayBeEmpty ? "" : "and not empty ") + "without \"/\", \"\\\" or \"..\"");
}

// The size test comes first: without it the subtraction would wrap around for a text shorter than
// the suffix.
bool EndsWith(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

} // namespace

// Everything up to create_directories only reads and checks, so input refused there leaves the
// output folder untouched. The options are checked first because they are joined into paths later.
BuildResult BuildBundles(const fs::path& sourceDir, const fs::path& outDir, const BuildOptions& options)
{
    CheckPathPart(options.Platform, "the platform folder name (--platform)", false);
    CheckPathPart(options.FilenameExtension, "the bundle file-name extension (--extension)", true);
    CheckPathPart(options.CustomManifestExtension, "the manifest file-name extension (--manifest-extension)",
                  true);
    if (!fs::is_directory(sourceDir))
        throw std::runtime_error("source folder " + sourceDir.string() + " does not exist");
    std::vector<SourceBundle> sources = Collect(sourceDir);
    if (sources.empty())
        throw std::runtime_error("source folder " + sourceDir.string() +
                                 " holds no bundle folders with files");

    // Dependencies must name bundles of this build and form no cycle.
    CustomAssetBundleManifest graph;
    std::set<std::string> known;
    for (const auto& bundle : sources)
        known.insert(bundle.Name);
    // A bundle file cannot share its path with the folder of another bundle.
    for (const auto& name : known)
        if (auto next = known.upper_bound(name); next != known.end() && next->starts_with(name + "/"))
            throw std::runtime_error("bundle \"" + name + "\" holds files and also contains bundle \"" +
                                     *next + "\"; move its files into a folder of their own");
    // Fills `graph`, which exists only for the cycle search; its entries carry an empty hash and
    // size 0. The real manifest is built separately, once the archives and their hashes are known.
    for (const auto& bundle : sources)
    {
        for (const auto& dependency : bundle.Dependencies)
            if (!known.contains(dependency))
                throw std::runtime_error("bundle \"" + bundle.Name + "\" (" +
                                         (bundle.Folder / DependencyFile).string() + ") depends on \"" +
                                         dependency + "\", which is not a bundle folder");
        graph.Add(bundle.Name, bundle.Dependencies, {}, 0, false);
    }
    // The search starts from each bundle in turn, since a cycle is found only from a bundle that
    // leads to it.
    for (const auto& bundle : sources)
    {
        std::vector<std::string> cycle;
        graph.GetAllDependencies(bundle.Name, &cycle);
        if (!cycle.empty())
        {
            std::string path;
            for (const auto& name : cycle)
                path += (path.empty() ? "" : " -> ") + name;
            throw std::runtime_error("bundle dependencies form a cycle: " + path);
        }
    }

    const fs::path platformDir = outDir / options.Platform;
    fs::create_directories(platformDir);
    BuildResult result;
    CustomAssetBundleManifest manifest;
    for (std::size_t i = 0; i < sources.size(); ++i)
    {
        const SourceBundle& source = sources[i];
        Engine::AssetBundleBuilder builder(source.Name);
        // The bundle's hash is taken over this text, not over the archive bytes. It covers the
        // name, the dependencies in file order and, for each file, its kind, asset name, size and
        // content hash, so a change in one of these changes the text.
        std::string hashInput = source.Name + "\n";
        for (const auto& dependency : source.Dependencies)
            hashInput += "dep:" + dependency + "\n";
        for (const fs::path& file : source.Files)
        {
            const std::string fileName = file.filename().string();
            const std::string bytes = ReadAll(file);
            std::string kind;
            std::string assetName;
            // Tested before the general case: for "Main.scene.json" the stem would be "Main.scene"
            // and the extension ".json", which would pack the scene as a Text asset. Here the
            // whole suffix is cut and the asset is named "Main".
            if (EndsWith(fileName, ".scene.json"))
            {
                assetName = fileName.substr(0, fileName.size() - std::string(".scene.json").size());
                builder.AddScene(assetName, bytes);
                kind = "scene";
            }
            else
            {
                assetName = file.stem().string();
                const std::string extension = file.extension().string();
                // The comparison is case-sensitive, so "notes.txt" becomes Text while "notes.TXT"
                // becomes Bytes.
                kind =
                    (extension == ".txt" || extension == ".json" || extension == ".csv") ? "Text" : "Bytes";
                builder.AddAsset(assetName, kind, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
            }
            // A five-byte notes.txt adds "Text:notes:5:" followed by the hash of its content.
            hashInput += kind + ":" + assetName + ":" + std::to_string(bytes.size()) + ":";
            hashInput += Engine::Hash128::Compute(std::string_view(bytes)).ToString() + "\n";
        }
        const std::vector<std::uint8_t> archive = builder.Build();
        const fs::path file = platformDir / (source.Name + options.FilenameExtension);
        // A bundle name may contain "/": "ui/common" is written to a folder "ui" below the
        // platform folder, which has to exist first.
        fs::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(archive.data()),
                  static_cast<std::streamsize>(archive.size()));
        // Closed before the state is tested, because buffered data may reach the disk only now and
        // a full disk would show up here.
        out.close();
        if (!out)
            throw std::runtime_error("cannot write " + file.string());
        const Engine::Hash128 hash = Engine::Hash128::Compute(std::string_view(hashInput));
        manifest.Add(source.Name, source.Dependencies, hash, static_cast<std::int64_t>(archive.size()),
                     false);
        result.Bundles.push_back({source.Name, source.Dependencies, hash.ToString(),
                                  static_cast<std::int64_t>(archive.size()), file});
        // Reported after the bundle is written, so the last call has done equal to total. The
        // callback is optional.
        if (options.Progress)
            options.Progress(i + 1, sources.size(), source.Name);
    }
    // With platform "Linux" and extension ".bytes" the name is "CustomLinuxManifest.bytes". Saving
    // comes after the loop, so a build that throws on a bundle does not write a manifest listing
    // files it failed to produce.
    result.Manifest =
        platformDir / ("Custom" + options.Platform + "Manifest" + options.CustomManifestExtension);
    manifest.Save(result.Manifest.string());
    return result;
}

} // namespace QN::Tool::Bundle
