#pragma once
// A transform's children in order. Taking a child off either end costs the
// same whatever the count, so destroying the children of one parent one by
// one, or the parent with all of them, stays linear.
#include <algorithm>
#include <cstddef>
#include <iterator>
#include <vector>

namespace Engine
{
class Transform;
}

namespace Engine::Detail
{

class ChildList
{
public:
    using Iterator = Transform* const*;

    Iterator begin() const { return items.data() + head; }
    Iterator end() const { return items.data() + items.size(); }
    auto rbegin() const { return std::reverse_iterator<Iterator>(end()); }
    auto rend() const { return std::reverse_iterator<Iterator>(begin()); }
    std::size_t size() const { return items.size() - head; }
    bool empty() const { return size() == 0; }
    Transform* front() const { return items[head]; }
    Transform* operator[](std::size_t i) const { return items[head + i]; }

    void push_back(Transform* child) { items.push_back(child); }

    // Removes the first occurrence; ends are checked first.
    void Remove(Transform* child)
    {
        if (empty())
            return;
        if (items[head] == child)
            return PopFront();
        if (items.back() == child)
            return items.pop_back();
        auto found = std::find(items.begin() + static_cast<std::ptrdiff_t>(head), items.end(), child);
        if (found != items.end())
            items.erase(found);
    }

    void PopFront()
    {
        ++head;
        // The dead prefix is dropped once it outgrows the live part.
        if (head == items.size())
            items.clear(), head = 0;
        else if (head * 2 > items.size())
        {
            items.erase(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(head));
            head = 0;
        }
    }

private:
    std::vector<Transform*> items;
    std::size_t head = 0;
};

} // namespace Engine::Detail
