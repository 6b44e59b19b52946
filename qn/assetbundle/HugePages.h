#pragma once
// Large arrays that a manifest read fills at once. Asking the kernel to back
// them with huge pages makes filling one take a page fault per 2 MiB instead
// of one per 4 KiB; at a million entries that is a fifth of the read. Only an
// advice: where the kernel declines, the memory is ordinary.
#include <cstddef>
#include <cstdint>
#include <new>

#include <sys/mman.h>

namespace QN::AssetBundle
{

// Advises huge pages for the whole pages inside [p, p + bytes) when the block is large.
inline void AdviseHugePages(void* p, std::size_t bytes)
{
    constexpr std::size_t Large = 4u << 20;
    constexpr std::uintptr_t Page = 4096;
    if (bytes < Large)
        return;
    const auto from = (reinterpret_cast<std::uintptr_t>(p) + Page - 1) & ~(Page - 1);
    const auto to = (reinterpret_cast<std::uintptr_t>(p) + bytes) & ~(Page - 1);
    ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

// An allocator that advises huge pages for large blocks; otherwise plain new and delete.
template <typename T> struct HugePageAllocator
{
    using value_type = T;
    HugePageAllocator() = default;
    template <typename U> HugePageAllocator(const HugePageAllocator<U>&) noexcept {}
    T* allocate(std::size_t n)
    {
        if (n > SIZE_MAX / sizeof(T))
            throw std::bad_array_new_length();
        T* p = static_cast<T*>(::operator new(n * sizeof(T)));
        AdviseHugePages(p, n * sizeof(T));
        return p;
    }
    void deallocate(T* p, std::size_t) noexcept { ::operator delete(p); }
    template <typename U> bool operator==(const HugePageAllocator<U>&) const noexcept { return true; }
};

} // namespace QN::AssetBundle
