#pragma once
// The engine's JSON document: objects keep their members in the order they
// were read or written.
//
// The library's own ordered object is a vector of (const name, value) pairs;
// such a pair cannot be moved without the chance of an exception, so each time
// the vector grows it copies every earlier member, and with it every value
// nested below. A deep first member followed by two more then recurses once
// per level and can overflow the stack. OrderedJsonMap grows by moving the
// values (only the flat names are copied), never by copying a tree.
#include <functional>
#include <iterator>
#include <memory>
#include <type_traits>
#include <utility>

#include <nlohmann/json.hpp>

namespace Engine
{

template <class Key, class T, class IgnoredLess = std::less<Key>,
          class Allocator = std::allocator<std::pair<const Key, T>>>
struct OrderedJsonMap : nlohmann::ordered_map<Key, T, IgnoredLess, Allocator>
{
    using Base = nlohmann::ordered_map<Key, T, IgnoredLess, Allocator>;
    using Base::Base;
    using typename Base::Container;
    using typename Base::iterator;
    using typename Base::value_type;

    template <class KeyType> std::pair<iterator, bool> emplace(KeyType&& key, T&& value)
    {
        for (auto it = this->begin(); it != this->end(); ++it)
            if (std::equal_to<>{}(it->first, key))
                return {it, false};
        MakeRoom();
        Container::emplace_back(std::forward<KeyType>(key), std::move(value));
        return {std::prev(this->end()), true};
    }

    template <class KeyType> T& operator[](KeyType&& key)
    {
        return emplace(std::forward<KeyType>(key), T{}).first->second;
    }
    template <class KeyType> const T& operator[](KeyType&& key) const
    {
        return this->at(std::forward<KeyType>(key));
    }

    std::pair<iterator, bool> insert(value_type&& member)
    {
        return emplace(member.first, std::move(member.second));
    }
    std::pair<iterator, bool> insert(const value_type& member)
    {
        return emplace(member.first, T(member.second));
    }
    template <class InputIt>
    requires std::is_convertible_v<typename std::iterator_traits<InputIt>::iterator_category,
                                   std::input_iterator_tag>
    void insert(InputIt first, InputIt last)
    {
        for (; first != last; ++first)
            insert(*first);
    }

private:
    // Grows the member vector ahead of an append, moving the values across.
    void MakeRoom()
    {
        static_assert(std::is_nothrow_move_constructible_v<T>);
        if (this->size() < this->capacity())
            return;
        Container grown(this->get_allocator());
        grown.reserve(this->empty() ? 4 : this->size() * 2);
        for (auto& member : *this)
            grown.emplace_back(member.first, std::move(member.second));
        Container::swap(grown);
    }
};

using OrderedJson = nlohmann::basic_json<OrderedJsonMap>;

} // namespace Engine
