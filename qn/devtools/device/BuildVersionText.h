#pragma once
// A debug-only label with the version name and the build number,
// "Ver.1.2.0(#45)". With debug mode off the label's object is destroyed.
#include <string>
#include <string_view>

#include "engine/core/Component.h"

namespace QN
{

class BuildVersionText : public Engine::Component
{
public:
    static constexpr std::string_view QualifiedTypeName = "QN::BuildVersionText";
    const char* TypeName() const override { return "BuildVersionText"; }

    static std::string VersionLabel(const std::string& versionName, const std::string& buildNumber)
    {
        return "Ver." + versionName + "(#" + buildNumber + ")";
    }

protected:
    void Start() override;
};

} // namespace QN
