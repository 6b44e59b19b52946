#pragma once
// The value of streams that only signal that something happened (a frame, a
// click, a finished load).

namespace Engine::Rx
{

struct Unit
{
    friend constexpr bool operator==(Unit, Unit) { return true; }
};

} // namespace Engine::Rx
