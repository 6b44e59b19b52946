#pragma once
// Full type names in dotted form ("Quorl.Game.InputManager"), as logs and
// singleton scene objects show them.
//
// A type declares its qualified C++ name once, in a public section:
//
//     class InputManager : public QN::SingletonComponent<InputManager>
//     {
//     public:
//         static constexpr std::string_view QualifiedTypeName = "Quorl::Game::InputManager";
//         ...
//
// FullTypeName<InputManager>() then returns "Quorl.Game.InputManager". The
// name is declared, never guessed from compiler type information, so it is
// the same on every compiler and build.
#include <concepts>
#include <string>
#include <string_view>

namespace QN
{

template <class T>
concept NamedType = requires
{
    {
        T::QualifiedTypeName
        } -> std::convertible_to<std::string_view>;
};

// "class Quorl::Game::InputManager" -> "Quorl.Game.InputManager": drops a
// leading "class "/"struct " and a leading "::", turns every "::" into ".".
std::string DottedTypeName(std::string_view qualifiedName);

template <class T> const std::string& FullTypeName()
{
    static_assert(NamedType<T>,
                  "declare `static constexpr std::string_view QualifiedTypeName = \"Ns::Type\";` "
                  "in the type (see core/TypeName.h)");
    static const std::string name = DottedTypeName(T::QualifiedTypeName);
    return name;
}

} // namespace QN
