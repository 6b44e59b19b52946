/*
 * Loads the configuration record from the resources by its fixed name and, through the name it
 * holds, the default text table.
 */
#include "qn/util/text/TextConfig.h"

#include "engine/assets/Resources.h"

namespace QN::Text
{

std::shared_ptr<TextConfig> TextConfig::Instance()
{
    return Engine::Resources::Load<TextConfig>(ConfigName);
}

std::shared_ptr<TextList> TextConfig::LocalTextList() const
{
    if (localTextList.Name.empty())
        return nullptr;
    return Engine::Resources::Load<TextList>(localTextList.Name);
}

} // namespace QN::Text
