#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace sv
{
/** The record in the shared segment between the relay and the collaboration
    client, exactly as both sides map it (384020 bytes, little-endian).

    The positions and flags are lock-free atomics of the plain type's size, so
    each side's whole-value writes are seen whole by the other side's threads;
    the layout is the same as with plain fields. The sample arrays carry no
    synchronisation: the reader only looks below writePosition. */
struct RelayMemoryBlock
{
    /** Samples per channel the segment holds. */
    static constexpr int capacity = 48000;

    std::int32_t reserved;                 ///< Never written by the relay.
    float left[capacity];                  ///< Channel 0 of the forwarded audio.
    float right[capacity];                 ///< Channel 1 of the forwarded audio.
    std::atomic<std::int32_t> writePosition; ///< Samples per channel written (relay).
    std::atomic<std::int32_t> readPosition;  ///< Samples per channel consumed (client).
    std::atomic<std::uint8_t> relayStreaming;  ///< 1 while the relay forwards audio.
    std::atomic<std::uint8_t> listenRequested; ///< Set by the client to receive audio.
    std::atomic<std::uint8_t> peerOnline;      ///< Kept set by the client while it serves the pipe.
    std::atomic<std::uint8_t> relayOnline;     ///< Set by the relay once it has mapped the segment.
    std::atomic<std::uint8_t> recording;       ///< 1 while the client records.
    std::uint8_t padding[3];
};

static_assert (std::atomic<std::int32_t>::is_always_lock_free && sizeof (std::atomic<std::int32_t>) == 4);
static_assert (std::atomic<std::uint8_t>::is_always_lock_free && sizeof (std::atomic<std::uint8_t>) == 1);
static_assert (std::is_standard_layout_v<RelayMemoryBlock>);

static_assert (sizeof (RelayMemoryBlock) == 384020);
static_assert (offsetof (RelayMemoryBlock, reserved) == 0);
static_assert (offsetof (RelayMemoryBlock, left) == 4);
static_assert (offsetof (RelayMemoryBlock, right) == 192004);
static_assert (offsetof (RelayMemoryBlock, writePosition) == 384004);
static_assert (offsetof (RelayMemoryBlock, readPosition) == 384008);
static_assert (offsetof (RelayMemoryBlock, relayStreaming) == 384012);
static_assert (offsetof (RelayMemoryBlock, listenRequested) == 384013);
static_assert (offsetof (RelayMemoryBlock, peerOnline) == 384014);
static_assert (offsetof (RelayMemoryBlock, relayOnline) == 384015);
static_assert (offsetof (RelayMemoryBlock, recording) == 384016);
static_assert (offsetof (RelayMemoryBlock, padding) == 384017);
} // namespace sv
