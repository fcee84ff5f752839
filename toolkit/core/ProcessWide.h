#pragma once

#include <atomic>
#include <memory>

namespace sv
{
/** Holder of one process-wide service object of type T.

    The deliverable's start-up creates each service once and its release
    deletes it, in the order the deliverable fixes; in between every part of
    the program reaches it through get(). Reading the pointer is safe from any
    thread; creation and deletion happen on the message thread. */
template <typename T>
class ProcessWide final
{
public:
    /** The service, or null before it is created and after it is deleted. */
    static T* get() noexcept { return instance.load (std::memory_order_acquire); }

    /** Creates the service unless it exists; returns it either way. */
    template <typename... Args>
    static T& create (Args&&... args)
    {
        if (auto* existing = get())
            return *existing;

        auto* made = new T (std::forward<Args> (args)...);
        instance.store (made, std::memory_order_release);
        return *made;
    }

    /** Deletes the service; does nothing when it does not exist. */
    static void destroy()
    {
        std::unique_ptr<T> doomed (instance.exchange (nullptr, std::memory_order_acq_rel));
    }

private:
    static inline std::atomic<T*> instance { nullptr };
};
} // namespace sv
