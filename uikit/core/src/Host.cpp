/*
 * Holds the single process-wide host pointer behind an atomic. Installing a non-null host also
 * makes the calling thread the message queue's UI thread, so SetHost should be called from the
 * thread that will run the loop.
 */
#include "uikit/Host.h"

#include <atomic>

#include "uikit/MessageQueue.h"

namespace uikit {

namespace {
std::atomic<Host*> g_host{nullptr};
}  // namespace

void SetHost(Host* host)
{
    g_host.store(host, std::memory_order_release);
    if (host) MessageQueue::Get().AttachCurrentThread();
}

Host* GetHost()
{
    return g_host.load(std::memory_order_acquire);
}

}  // namespace uikit
