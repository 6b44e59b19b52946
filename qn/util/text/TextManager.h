#pragma once
// Looks display texts up in the table in use, by name or by an enumeration
// value (its integer value is the position). The table is taken from
// TextConfig on first need unless one was set. A failed lookup (no table, a
// position outside the table) logs one error line to QNDebug and gives "".
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "qn/util/text/TextList.h"

namespace QN::Text
{

class TextManager
{
public:
    static constexpr const char* NotFoundTextListMessage =
        "Not found TextList. Please create TextList from QNConsoleWindow.";

    // The first index entry with that name (ordinal comparison); a name not
    // in the index gives position 0, the first text.
    static std::string Get(std::string_view textName);

    template <class E>
    requires std::is_enum_v<E>
    static std::string Get(E textType)
    {
        return GetAt(static_cast<long long>(static_cast<std::underlying_type_t<E>>(textType)));
    }

    // Replaces the table in use; nullptr goes back to TextConfig's default table.
    static void SetTextData(std::shared_ptr<const TextList> list);

private:
    static std::string GetAt(long long position);
    static const TextList* CurrentTextList();
    static std::string TextAt(const TextList& list, long long position, std::string_view lookup);
};

} // namespace QN::Text
