/*
 * Holds one ActionBroadcaster behind a mutex. create() and destroy() bracket its life, and every
 * other call does nothing while it does not exist. The post observer is kept apart from the
 * broadcaster, so it survives a destroy() and create().
 */
#include "toolkit/core/EventBus.h"

#include <mutex>

namespace sv
{
namespace
{
// Download threads post while the message thread may be releasing the bus:
// the lock keeps a send from touching a broadcaster that is being deleted.
std::mutex busLock;
std::unique_ptr<juce::ActionBroadcaster> broadcaster;
std::function<void (const juce::String&)> postObserver;
} // namespace

void EventBus::create()
{
    std::lock_guard<std::mutex> lock (busLock);

    if (broadcaster == nullptr)
        broadcaster = std::make_unique<juce::ActionBroadcaster>();
}

void EventBus::destroy()
{
    // The broadcaster is moved out under the lock but deleted when this scope ends, after the lock
    // is released. Its destructor therefore runs without holding busLock.
    std::unique_ptr<juce::ActionBroadcaster> doomed;
    {
        std::lock_guard<std::mutex> lock (busLock);
        doomed = std::move (broadcaster);
    }
}

bool EventBus::exists()
{
    std::lock_guard<std::mutex> lock (busLock);
    return broadcaster != nullptr;
}

void EventBus::send (const juce::String& text)
{
    // An empty text is dropped before the lock is taken.
    if (text.isEmpty())
        return;

    std::lock_guard<std::mutex> lock (busLock);

    if (broadcaster == nullptr)
        return;

    // The observer sees the text before the broadcaster queues it, still under the lock.
    if (postObserver != nullptr)
        postObserver (text);

    broadcaster->sendActionMessage (text);
}

void EventBus::addListener (juce::ActionListener* listener)
{
    std::lock_guard<std::mutex> lock (busLock);

    if (broadcaster != nullptr)
        broadcaster->addActionListener (listener);
}

void EventBus::removeListener (juce::ActionListener* listener)
{
    std::lock_guard<std::mutex> lock (busLock);

    if (broadcaster != nullptr)
        broadcaster->removeActionListener (listener);
}

void EventBus::removeAllListeners()
{
    std::lock_guard<std::mutex> lock (busLock);

    if (broadcaster != nullptr)
        broadcaster->removeAllActionListeners();
}

void EventBus::setPostObserver (std::function<void (const juce::String&)> observer)
{
    std::lock_guard<std::mutex> lock (busLock);
    postObserver = std::move (observer);
}
} // namespace sv
