#pragma once

#include <atomic>

namespace sv
{
/** The order of the relay's flags and counters that other threads need only
    see in time: none of them publishes other data. */
constexpr auto relaxed = std::memory_order_relaxed;
} // namespace sv
