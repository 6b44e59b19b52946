/*
 * Ties option groups to the debug console: the button that Add creates for a group calls Switch,
 * which lists or removes the group and flips isShow.
 */
#include "quorl/debugconsole/DebugConsoleOptionGroup.h"

#include "qn/devtools/console/DebugConsole.h"

namespace Quorl
{

void DebugConsoleOptionGroup::Add(std::span<DebugConsoleOptionGroup* const> groups)
{
    // The action keeps the plain pointer, so a group has to outlive its button. Null entries are
    // passed over.
    for (DebugConsoleOptionGroup* group : groups)
        if (group != nullptr)
            QN::Console::DebugConsole::AddAction(
                SwitchButtonName, [group] { group->Switch(); }, group->ButtonCategory(), 0);
}

void DebugConsoleOptionGroup::Switch()
{
    if (isShow)
        QN::Console::DebugConsole::RemoveOptionContainer(this);
    else
        QN::Console::DebugConsole::AddOptionContainer(this);
    isShow = !isShow;
}

} // namespace Quorl
