#pragma once
// The enabled components of one type, kept by the components themselves
// (added in OnEnable, removed in OnDisable) so the passes walk them without
// searching the scene or allocating per frame.
#include <algorithm>
#include <vector>

namespace Engine
{

template <class T> class ComponentList
{
public:
    static void Add(T* c)
    {
        auto& l = Items();
        if (std::find(l.begin(), l.end(), c) == l.end())
            l.push_back(c);
    }
    static void Remove(T* c)
    {
        auto& l = Items();
        l.erase(std::remove(l.begin(), l.end(), c), l.end());
    }
    static const std::vector<T*>& All() { return Items(); }

private:
    static std::vector<T*>& Items()
    {
        static std::vector<T*> items;
        return items;
    }
};

// Stable in-place insertion sort for the short lists of cameras and
// canvases (std::stable_sort allocates a buffer every call).
template <class T, class Less> void InsertionSort(std::vector<T>& items, Less less)
{
    for (std::size_t i = 1; i < items.size(); ++i)
        for (std::size_t j = i; j > 0 && less(items[j], items[j - 1]); --j)
            std::swap(items[j], items[j - 1]);
}

} // namespace Engine
