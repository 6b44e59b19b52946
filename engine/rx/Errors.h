#pragma once
// Reading a stream's error (a std::exception_ptr) without rethrowing by hand:
//
//     [](std::exception_ptr e) {
//         if (const auto* net = Engine::Rx::ErrorAs<QN::Network::NetworkException>(e)) { ... }
//         Engine::Log::Warning("load failed: {}", Engine::Rx::ErrorMessage(e));
//     }
#include <exception>
#include <string>

namespace Engine::Rx
{

// The error as an E, or null. The pointer stays valid while `error` lives.
template <class E> const E* ErrorAs(const std::exception_ptr& error)
{
    if (!error)
    {
        return nullptr;
    }
    try
    {
        std::rethrow_exception(error);
    }
    catch (const E& e)
    {
        return &e;
    }
    catch (...)
    {
        return nullptr;
    }
}

// what() of a std::exception, else a fixed text; empty for no error.
inline std::string ErrorMessage(const std::exception_ptr& error)
{
    if (!error)
    {
        return {};
    }
    if (const auto* e = ErrorAs<std::exception>(error))
    {
        return e->what();
    }
    return "unknown error (not a std::exception)";
}

} // namespace Engine::Rx
