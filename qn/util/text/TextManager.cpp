/*
 * Resolves a name or number to a position in one shared text table, then fetches the text with a
 * bounds check. The table is filled on first need and stays until it is replaced. Lookups by name
 * and by number end in the same fetch, so both report a bad position alike.
 */
#include "qn/util/text/TextManager.h"

#include <string>

#include "qn/log/QNDebug.h"
#include "qn/util/text/TextConfig.h"

namespace QN::Text
{
namespace
{
std::shared_ptr<const TextList>& InUse()
{
    static std::shared_ptr<const TextList> textList;
    return textList;
}
} // namespace

const TextList* TextManager::CurrentTextList()
{
    auto& textList = InUse();
    // A load that gives nothing leaves the pointer empty, so the next lookup tries again.
    if (!textList)
        if (auto config = TextConfig::Instance())
            textList = config->LocalTextList();
    return textList.get();
}

void TextManager::SetTextData(std::shared_ptr<const TextList> list)
{
    InUse() = std::move(list);
}

std::string TextManager::TextAt(const TextList& list, long long position, std::string_view lookup)
{
    const auto& texts = list.Texts();
    // Compared as signed values before the cast to size_t: -1 would otherwise become a huge index
    // and make at() throw.
    if (position < 0 || position >= static_cast<long long>(texts.size()))
    {
        QNDebug::LogErrorFormat("Text {0}: position {1} is outside the text list, which holds {2} texts.",
                                lookup, position, texts.size());
        return {};
    }
    return texts.at(static_cast<std::size_t>(position));
}

std::string TextManager::Get(std::string_view textName)
{
    const TextList* list = CurrentTextList();
    if (list == nullptr)
    {
        QNDebug::LogError(NotFoundTextListMessage);
        return {};
    }
    // With an empty table even this default position fails the bounds check and is logged.
    long long position = 0;
    for (const auto& entry : list->Indexer())
    {
        if (entry.name == textName)
        {
            position = entry.index;
            break;
        }
    }
    return TextAt(*list, position, "\"" + std::string(textName) + "\"");
}

std::string TextManager::GetAt(long long position)
{
    const TextList* list = CurrentTextList();
    if (list == nullptr)
    {
        QNDebug::LogError(NotFoundTextListMessage);
        return {};
    }
    return TextAt(*list, position, "#" + std::to_string(position));
}

} // namespace QN::Text
