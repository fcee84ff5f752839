// Replaces the global operator new and, through the linker's --wrap, the C
// allocation functions of everything linked statically (JUCE's HeapBlock
// allocates with malloc), so a test can see any allocation of one thread.
#include "tests/support/AllocationCounter.h"

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <new>

extern "C"
{
// The linker's --wrap sends calls to malloc, calloc and realloc to the __wrap_ functions below,
// which reach the C library's allocators through these names.
void* __real_malloc (std::size_t);
void* __real_calloc (std::size_t, std::size_t);
void* __real_realloc (void*, std::size_t);
}

namespace
{
// Kept per thread, so other threads never move a counter; AllocationCounter takes the difference
// from its starting value.
thread_local long allocationsOnThisThread = 0;
thread_local const char* ignoredModule = nullptr;

void noteAllocation() noexcept
{
    ++allocationsOnThisThread;
}

// dladdr maps the caller's return address to the shared object that holds it. The call is ignored
// only when a filter is set and that object's path contains it.
bool calledFromIgnoredModule (void* caller) noexcept
{
    Dl_info info {};
    return ignoredModule != nullptr && dladdr (caller, &info) != 0 && info.dli_fname != nullptr
           && std::strstr (info.dli_fname, ignoredModule) != nullptr;
}

void* allocate (std::size_t size, void* caller)
{
    if (! calledFromIgnoredModule (caller))
        noteAllocation();

    // A zero-size request asks malloc for one byte, so that a null result always means failure and
    // turns into bad_alloc.
    if (auto* p = __real_malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    // Counted without the module check. The size is rounded up to a multiple of the alignment, as
    // aligned_alloc requires: 10 bytes at alignment 16 become 16.
    noteAllocation();
    const auto align = static_cast<std::size_t> (alignment);

    if (auto* p = std::aligned_alloc (align, (size + align - 1) / align * align))
        return p;

    throw std::bad_alloc();
}
} // namespace

extern "C"
{
void* __wrap_malloc (std::size_t size)
{
    // The C hooks count every call and ignore the module filter.
    noteAllocation();
    return __real_malloc (size);
}

void* __wrap_calloc (std::size_t count, std::size_t size)
{
    noteAllocation();
    return __real_calloc (count, size);
}

void* __wrap_realloc (void* block, std::size_t size)
{
    noteAllocation();
    return __real_realloc (block, size);
}
}

void* operator new (std::size_t size)
{
    return allocate (size, __builtin_return_address (0));
}

void* operator new[] (std::size_t size)
{
    return allocate (size, __builtin_return_address (0));
}

void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    // The nothrow forms go through the counting new and turn its bad_alloc into a null result.
    try { return operator new (size); } catch (...) { return nullptr; }
}

void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return operator new[] (size); } catch (...) { return nullptr; }
}

void* operator new (std::size_t size, std::align_val_t alignment)
{
    return allocateAligned (size, alignment);
}

void* operator new[] (std::size_t size, std::align_val_t alignment)
{
    return allocateAligned (size, alignment);
}

// Every form of delete goes to free, which pairs with both malloc and aligned_alloc above.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }

namespace sv::test
{
// Records the thread's current count and the previous filter. The destructor restores that filter,
// so counters nested on one thread unwind in order.
AllocationCounter::AllocationCounter (const char* moduleToIgnore)
    : start (allocationsOnThisThread), previousIgnored (ignoredModule)
{
    ignoredModule = moduleToIgnore;
}

AllocationCounter::~AllocationCounter()
{
    ignoredModule = previousIgnored;
}

long AllocationCounter::count() const noexcept
{
    return allocationsOnThisThread - start;
}
} // namespace sv::test
