#pragma once
// Selection of the element with the smallest or largest key:
//
//     auto nearest = QN::LinqExtension::FindMin(balls, [&](Ball* b) { return Distance(b); });
//
// The first element, in order, whose key equals the extreme key; nullopt for
// an empty sequence. Keys compare with < and match with ==.
#include <functional>
#include <optional>
#include <ranges>
#include <utility>

namespace QN::LinqExtension
{

namespace Detail
{
template <std::ranges::input_range R, class F, class Better>
std::optional<std::ranges::range_value_t<R>> FindBy(R&& self, F&& selector, Better better)
{
    std::optional<std::ranges::range_value_t<R>> found;
    std::optional<std::invoke_result_t<F&, std::ranges::range_reference_t<R>>> bestKey;
    for (auto&& element : self)
    {
        auto key = std::invoke(selector, element);
        if (!bestKey || better(key, *bestKey))
        {
            bestKey = std::move(key);
            found = element;
        }
    }
    return found;
}
} // namespace Detail

template <std::ranges::input_range R, class F>
std::optional<std::ranges::range_value_t<R>> FindMin(R&& self, F&& selector)
{
    return Detail::FindBy(std::forward<R>(self), std::forward<F>(selector),
                          [](const auto& a, const auto& b) { return a < b; });
}

template <std::ranges::input_range R, class F>
std::optional<std::ranges::range_value_t<R>> FindMax(R&& self, F&& selector)
{
    return Detail::FindBy(std::forward<R>(self), std::forward<F>(selector),
                          [](const auto& a, const auto& b) { return b < a; });
}

} // namespace QN::LinqExtension
