/*
 * Decides which names stand for secrets and masks their values in JSON before it is logged.
 * MaskSecrets parses the text, asks IsSecretName about every member it visits and writes the tree
 * out again, so the result can differ from the input in layout.
 */
#include "qn/network/SecretMask.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

#include "engine/json/JsonUtility.h"

namespace QN::Network
{

bool IsSecretName(std::string_view name)
{
    std::string lower(name);
    // tolower is undefined for negative values, which a plain char can hold for non-ASCII bytes,
    // hence the unsigned char parameter.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    static constexpr std::array<std::string_view, 8> Whole = {"pwd",  "passwd", "sid",   "sessionid",
                                                              "auth", "key",    "token", "secret"};
    static constexpr std::array<std::string_view, 5> Endings = {"key", "token", "secret", "password",
                                                                "session"};
    if (std::find(Whole.begin(), Whole.end(), lower) != Whole.end())
        return true;
    for (std::string_view ending : Endings)
    {
        if (!lower.ends_with(ending))
            continue;
        // "password" anywhere at the end; the others as a word of their own ("api_key", not "monkey").
        const std::size_t before = lower.size() - ending.size();
        // For "access_token" the ending "token" starts at 7 and the character before it is '_', so
        // it counts. In "monkey" the character before "key" is 'n', so it does not. A start of 0
        // means the name is the ending itself, such as "session".
        if (ending == "password" || before == 0 || lower[before - 1] == '_' || lower[before - 1] == '-' ||
            lower[before - 1] == '.')
            return true;
    }
    return lower == "authorization";
}

std::string MaskSecrets(std::string_view json)
{
    Engine::JsonUtility::Json tree;
    try
    {
        tree = Engine::JsonUtility::Parse(json);
    }
    catch (const std::exception&)
    {
        return SecretMask;
    }
    // An explicit stack: the tree is as deep as the parser allows.
    std::vector<Engine::JsonUtility::Json*> pending{&tree};
    while (!pending.empty())
    {
        Engine::JsonUtility::Json& node = *pending.back();
        pending.pop_back();
        if (node.is_object())
        {
            for (auto it = node.begin(); it != node.end(); ++it)
            {
                // A secret value is replaced whole, even if it is an object or array, and is not
                // walked further. Values are only overwritten in place, so the pointers already in
                // pending stay valid.
                if (IsSecretName(it.key()))
                    it.value() = SecretMask;
                else
                    pending.push_back(&it.value());
            }
        }
        else if (node.is_array())
        {
            for (auto& element : node)
                pending.push_back(&element);
        }
    }
    return Engine::JsonUtility::Dump(tree);
}

} // namespace QN::Network
