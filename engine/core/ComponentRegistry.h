#pragma once
// Component factory by registered type name (prefab "type" fields) and by C++
// type (Instantiate copies components of any type added with AddComponent<T>).
//
//     ComponentRegistry::Register<Quorl::Spinner>("Spinner");
//
// One style for the whole tree: each library offers a registration function
// that calls Register<T>() for its types, and the program's composition root
// (app/main, a tool's main, a test's set-up) calls those functions. Nothing
// registers from a static initialiser, so no type depends on an object file
// merely being linked.
#include <concepts>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace Engine
{

class Component;

class ComponentRegistry
{
public:
    using Factory = std::function<std::unique_ptr<Component>()>;

    // Registering a name twice replaces the earlier factory (logged when the type differs).
    static void Register(std::string name, const std::type_info& type, Factory factory);

    template <class T> static void Register(std::string name)
    {
        Register(std::move(name), typeid(T),
                 [] { return std::unique_ptr<Component>(std::make_unique<T>()); });
    }

    // Nullptr for an unknown name.
    static std::unique_ptr<Component> Create(std::string_view name);
    static bool Has(std::string_view name);
    static std::vector<std::string> Names();

    // Registered name of a type, nullptr when it has none.
    static const char* NameOf(const std::type_info& type);
    // Registered name, else the readable C++ name (never nullptr).
    static const char* DisplayName(const std::type_info& type);

    // A new default-constructed component of the same dynamic type as `like`;
    // nullptr when the type is unknown (neither registered nor added with
    // AddComponent<T> as a default-constructible type).
    static std::unique_ptr<Component> CreateLike(const Component& like);

    // Records a factory by C++ type once per type (called by AddComponent<T>).
    template <class T> static void RememberType()
    {
        if constexpr (std::default_initializable<T>)
        {
            static const bool remembered =
                (RememberFactory(typeid(T), [] { return std::unique_ptr<Component>(std::make_unique<T>()); }),
                 true);
            (void)remembered;
        }
    }

private:
    static void RememberFactory(const std::type_info& type, Factory factory);
};

} // namespace Engine
