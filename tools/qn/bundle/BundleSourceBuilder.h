#pragma once
// Builds bundles from a source folder: every folder below SRC_DIR that holds
// files is one bundle, named by its path (lower case, "/" between folders).
// Names are lower-cased by their Unicode simple mapping.
// A file becomes an asset named by its file name without extension:
//   *.scene.json -> a scene; *.txt, *.json, *.csv -> Text; anything else -> Bytes.
// A folder's "bundle.deps" lists the bundles it depends on, one per line
// ("#" starts a comment). Each bundle's hash is computed over its content and
// dependencies, so an unchanged bundle keeps its hash (and its cache entry).
//
// Output: OUT_DIR/<platform>/<bundle name><extension> and the custom manifest
// OUT_DIR/<platform>/Custom<platform>Manifest<manifest extension>.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace QN::Tool::Bundle
{

struct BuildOptions
{
    std::string Platform = "Linux";
    std::string FilenameExtension;
    std::string CustomManifestExtension;
    // Called after each bundle with (done, total, bundle name).
    std::function<void(std::size_t, std::size_t, const std::string&)> Progress;
};

struct BuiltBundle
{
    std::string Name;
    std::vector<std::string> Dependencies;
    std::string Hash;
    std::int64_t FileSize = 0;
    std::filesystem::path File;
};

struct BuildResult
{
    std::vector<BuiltBundle> Bundles;
    std::filesystem::path Manifest;
};

// Throws std::runtime_error naming the folder or file when the sources are
// unusable (no bundles, unknown or cyclic dependency, unreadable file, a
// name that is not valid UTF-8), and naming the option when a platform or
// extension would leave its file name ("/", "\\", "..").
BuildResult BuildBundles(const std::filesystem::path& sourceDir, const std::filesystem::path& outDir,
                         const BuildOptions& options = {});

} // namespace QN::Tool::Bundle
