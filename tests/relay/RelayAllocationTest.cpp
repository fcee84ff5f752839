// The audio path allocates only when a transport command fires.
#include "tests/relay/RelayTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

namespace
{
// Thread-local, so allocations made by other threads while a block is processed are not counted.
thread_local bool countAllocations = false;
thread_local int allocations = 0;

void* allocate (std::size_t size)
{
    if (countAllocations)
        ++allocations;

    // A size of 0 asks for 1 byte, so a null result always means failure and never means malloc(0)
    // returning null.
    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;

    // Replacement operator new must throw std::bad_alloc rather than return null.
    throw std::bad_alloc();
}
} // namespace

// Replacing the global forms sends every allocation in this test binary through allocate; each
// delete frees with std::free to match malloc.
void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }

namespace sv::test
{
TEST (RelayAllocationTest, StreamingBlocksDoNotAllocate)
{
    ConnectedRelay relay (true);
    auto buffer = rampBlock (2, 512);

    // Counts only the allocations made inside one process call on this thread.
    auto processCounted = [&] (bool playing)
    {
        allocations = 0;
        countAllocations = true;
        relay.process (buffer, playing);
        countAllocations = false;
        return allocations;
    };

    // The first playing block sends "play", so a count above zero shows the counter works at all.
    EXPECT_GT (processCounted (true), 0) << "\"play\" is sent: the counter must see it";

    // Every one of the next 200 streaming blocks must allocate nothing.
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ (processCounted (true), 0) << "block " << i;

    EXPECT_EQ (relay.processor->getState(), RelayState::Streaming);
    // 93 blocks fit before the segment starts over: 201 = 2 * 93 + 15.
    EXPECT_EQ (relay.segment.block().writePosition.load(), 15 * 512);
}
} // namespace sv::test
