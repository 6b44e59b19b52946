#pragma once
// Base of option sets that a button inside the debug console shows and
// hides: each group gets an action "表示ON/OFF" under its ButtonCategory;
// the first press lists the group's options, the next removes them.
#include <span>
#include <string>

#include "qn/devtools/console/ConsoleOption.h"

namespace Quorl
{

class DebugConsoleOptionGroup : public QN::Console::OptionContainer
{
public:
    static constexpr const char* SwitchButtonName = "表示ON/OFF";

    virtual std::string ButtonCategory() const = 0;
    bool IsShow() const { return isShow; }

    // Gives each group its switch button.
    static void Add(std::span<DebugConsoleOptionGroup* const> groups);

    void Switch();

private:
    bool isShow = false;
};

} // namespace Quorl
