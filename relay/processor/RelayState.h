#pragma once

#include <cstdint>

namespace sv
{
/** What the relay does with the audio it is given. */
enum class RelayState : std::int32_t
{
    Idle = 1,      ///< Audio passes through untouched.
    Streaming = 2, ///< Each block goes into the segment; the track is silenced.
    Recording = 3  ///< As Streaming, while the collaboration client records.
};
} // namespace sv
