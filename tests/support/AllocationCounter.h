#pragma once

namespace sv::test
{
/** Counts the heap allocations (operator new and malloc, calloc, realloc)
    that the thread which created it makes while it exists. Needs the
    executable to be linked with the allocation hooks (sv_count_allocations
    in tests/CMakeLists.txt). */
class AllocationCounter final
{
public:
    /** moduleToIgnore: operator new calls made directly from a loaded library
        whose path contains this text are not counted (a hosted plug-in's own
        allocations are not the host's). */
    explicit AllocationCounter (const char* moduleToIgnore = nullptr);
    ~AllocationCounter();

    /** Allocations made by this thread since construction. */
    long count() const noexcept;

    AllocationCounter (const AllocationCounter&) = delete;
    AllocationCounter& operator= (const AllocationCounter&) = delete;

private:
    long start;
    const char* previousIgnored;
};
} // namespace sv::test
