/*
 * Keeps component factories in two tables, one by registered name for Create and one by C++ type
 * for CreateLike, along with the names used for display. Register fills both, while
 * RememberFactory adds a type without a name, which CreateLike can then copy but Create cannot
 * find. The tables share one registry object that is built on first use.
 */
#include "engine/core/ComponentRegistry.h"

#include <cxxabi.h>
#include <map>
#include <unordered_map>

#include "engine/core/Component.h"
#include "engine/core/Log.h"

namespace Engine
{
namespace
{

struct Entry
{
    std::type_index Type;
    ComponentRegistry::Factory Make;
};

struct Registry
{
    // The transparent comparison lets a string_view be looked up without building a std::string.
    std::map<std::string, Entry, std::less<>> ByName;
    std::unordered_map<std::type_index, std::string> NameByType;
    std::unordered_map<std::type_index, ComponentRegistry::Factory> FactoryByType;
    // Demangled C++ names of unregistered types, kept for stable c_str().
    std::unordered_map<std::type_index, std::string> CppNames;
};

Registry& GetRegistry()
{
    static Registry registry;
    return registry;
}

std::string Demangle(const char* mangled)
{
    int status = 0;
    char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    // The text is copied before the buffer is freed; __cxa_demangle allocates it with malloc,
    // hence std::free. If demangling fails, the mangled name is returned.
    std::string result = status == 0 && plain ? plain : mangled;
    std::free(plain);
    return result;
}

} // namespace

void ComponentRegistry::Register(std::string name, const std::type_info& type, Factory factory)
{
    Registry& registry = GetRegistry();
    auto found = registry.ByName.find(name);
    if (found != registry.ByName.end() && found->second.Type != std::type_index(type))
        Log::Warning("Component type name '{}' re-registered for a different type", name);
    registry.NameByType[std::type_index(type)] = name;
    registry.FactoryByType[std::type_index(type)] = factory;
    // This comes last because it moves from name and factory, which the two tables above still had
    // to copy.
    registry.ByName.insert_or_assign(std::move(name), Entry{std::type_index(type), std::move(factory)});
}

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view name)
{
    Registry& registry = GetRegistry();
    auto found = registry.ByName.find(name);
    // An empty std::function would throw when called, so a name with no factory gives nullptr like
    // an unknown one.
    if (found == registry.ByName.end() || !found->second.Make)
        return nullptr;
    return found->second.Make();
}

bool ComponentRegistry::Has(std::string_view name)
{
    return GetRegistry().ByName.contains(name);
}

std::vector<std::string> ComponentRegistry::Names()
{
    std::vector<std::string> names;
    // The map is ordered, so the names come out sorted.
    for (const auto& [name, entry] : GetRegistry().ByName)
        names.push_back(name);
    return names;
}

const char* ComponentRegistry::NameOf(const std::type_info& type)
{
    Registry& registry = GetRegistry();
    auto found = registry.NameByType.find(std::type_index(type));
    return found != registry.NameByType.end() ? found->second.c_str() : nullptr;
}

const char* ComponentRegistry::DisplayName(const std::type_info& type)
{
    if (const char* name = NameOf(type))
        return name;
    Registry& registry = GetRegistry();
    auto cpp = registry.CppNames.find(std::type_index(type));
    // Each type is demangled once. Growing an unordered_map does not move its elements, so
    // pointers handed out earlier stay valid.
    if (cpp == registry.CppNames.end())
        cpp = registry.CppNames.emplace(std::type_index(type), Demangle(type.name())).first;
    return cpp->second.c_str();
}

std::unique_ptr<Component> ComponentRegistry::CreateLike(const Component& like)
{
    Registry& registry = GetRegistry();
    // Typeid on a reference to a polymorphic class gives the dynamic type, so a derived component
    // finds its own factory.
    auto found = registry.FactoryByType.find(std::type_index(typeid(like)));
    if (found == registry.FactoryByType.end() || !found->second)
        return nullptr;
    return found->second();
}

void ComponentRegistry::RememberFactory(const std::type_info& type, Factory factory)
{
    // Unlike Register, try_emplace leaves an existing entry alone, so a registered factory is not
    // replaced.
    GetRegistry().FactoryByType.try_emplace(std::type_index(type), std::move(factory));
}

} // namespace Engine
