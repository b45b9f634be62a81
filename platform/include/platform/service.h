// Every OS service is an interface with one process-wide instance: the real one for the
// build's OS, or a replacement a test installs for the duration of a scope.
#pragma once

#include <atomic>

namespace platform {

// Defined once per OS (posix/ or win32/) for every service interface.
template <class Interface>
Interface& defaultService();

// The real services are never destroyed: threads that are still running while the process exits
// (a sender finishing its last request) may use them after static destructors have run.
template <class T, class... Args>
T& processLifetime(Args&&... args)
{
    static T* const instance = new T(static_cast<Args&&>(args)...);
    return *instance;
}

template <class Interface>
class Service {
public:
    static Interface& get()
    {
        Interface* replaced = replacement().load(std::memory_order_acquire);
        return replaced ? *replaced : defaultService<Interface>();
    }

    // Returns the replacement that was in force; nullptr restores the real service.
    static Interface* replace(Interface* with) { return replacement().exchange(with, std::memory_order_acq_rel); }

private:
    static std::atomic<Interface*>& replacement()
    {
        static std::atomic<Interface*> slot{nullptr};
        return slot;
    }
};

// Installs a replacement service for the lifetime of this object (tests).
template <class Interface>
class ScopedService {
public:
    explicit ScopedService(Interface& with) : previous_(Service<Interface>::replace(&with)) {}
    ~ScopedService() { Service<Interface>::replace(previous_); }
    ScopedService(const ScopedService&) = delete;
    ScopedService& operator=(const ScopedService&) = delete;

private:
    Interface* previous_;
};

}  // namespace platform
