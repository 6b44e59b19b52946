#pragma once
// Settings records of development tools. The application carries their data
// but no behaviour: the tools behind them run outside it.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FieldVisitor.h"

namespace QN
{

// Capture settings for rendering camera images to files.
class EncodePngFromCamera : public Engine::Component
{
public:
    static constexpr std::string_view QualifiedTypeName = "QN::EncodePngFromCamera";

    int width = 1280;
    int height = 720;
    bool saveColor = true;
    bool saveEXR = true;
    bool saveDepth = true;
    float minColor = 0.f;
    float maxColor = 1.f;
    std::string folderPath;
    std::string baseFilename;

    void Visit(Engine::FieldVisitor& v) override
    {
        v.Field("width", width);
        v.Field("height", height);
        v.Field("saveColor", saveColor);
        v.Field("saveEXR", saveEXR);
        v.Field("saveDepth", saveDepth);
        v.Field("minColor", minColor);
        v.Field("maxColor", maxColor);
        v.Field("folderPath", folderPath);
        v.Field("baseFilename", baseFilename);
    }
    const char* TypeName() const override { return "EncodePngFromCamera"; }
};

// Describes an export of framework code as a package for other projects.
class ExportPackageSettings
{
public:
    const std::string& PackageName() const { return packageName; }
    const std::string& PackageVersion() const { return packageVersion; }
    const std::vector<std::string>& InputPaths() const { return inputPaths; }
    // Other settings records by resource name.
    const std::vector<std::string>& DependenciesPackages() const { return dependenciesPackages; }
    const std::string& Readme() const { return readme; }
    const std::string& License() const { return license; }

    void Visit(Engine::FieldVisitor& v)
    {
        v.Field("packageName", packageName);
        v.Field("packageVersion", packageVersion);
        v.Field("inputPaths", inputPaths);
        v.Field("dependenciesPackages", dependenciesPackages);
        v.Field("readme", readme);
        v.Field("license", license);
    }

private:
    std::string packageName;
    std::string packageVersion;
    std::vector<std::string> inputPaths;
    std::vector<std::string> dependenciesPackages;
    std::string readme;
    std::string license;
};

// Registers the device and build components for prefabs.
void RegisterDeviceComponents();

} // namespace QN
