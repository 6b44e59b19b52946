#pragma once
// A forward iterator over the positions of a source that makes each value
// when asked for it (`Get`, a member function taking the position): for
// containers that keep their fields column by column.
#include <cstddef>
#include <iterator>
#include <type_traits>

namespace QN::AssetBundle
{

template <typename Source, auto Get> class IndexIterator
{
public:
    using value_type = std::invoke_result_t<decltype(Get), const Source&, std::size_t>;
    using iterator_category = std::forward_iterator_tag;
    using difference_type = std::ptrdiff_t;
    using reference = value_type;
    using pointer = void;
    IndexIterator() = default;
    IndexIterator(const Source* source, std::size_t at)
        : source(source)
        , at(at)
    {
    }
    value_type operator*() const { return (source->*Get)(at); }
    IndexIterator& operator++()
    {
        ++at;
        return *this;
    }
    IndexIterator operator++(int)
    {
        IndexIterator before = *this;
        ++at;
        return before;
    }
    friend bool operator==(const IndexIterator& a, const IndexIterator& b) { return a.at == b.at; }

private:
    const Source* source = nullptr;
    std::size_t at = 0;
};

} // namespace QN::AssetBundle
