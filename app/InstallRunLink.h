// What ties an install run to its window. The window belongs to the UI thread: the run reaches it
// only through closures the UI thread runs while the window lives. When the window goes it cuts
// the link: closures not yet run are dropped, a run waiting for one is released and the download
// in progress is asked to stop, so the window can join the run's thread before it is destroyed.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class CDownLoadImpl;
class InstallUIMainWnd;

class InstallRunLink : public std::enable_shared_from_this<InstallRunLink> {
public:
    explicit InstallRunLink(InstallUIMainWnd& window) : window_(&window) {}

    // Run thread: `action` on the UI thread, waited for; its answer, or nothing once the window has
    // gone. A run released by the window's going no longer waits, so `action` must own what it
    // uses (capture by value).
    template <class T>
    std::optional<T> Ask(std::function<T(InstallUIMainWnd&)> action)
    {
        auto answer = std::make_shared<std::optional<T>>();
        const bool ran = Wait([answer, action](InstallUIMainWnd& window) { *answer = action(window); });
        std::lock_guard<std::mutex> lock(mutex_);
        return ran ? *answer : std::nullopt;
    }
    // As Ask, for an action without an answer; false once the window has gone.
    bool Wait(std::function<void(InstallUIMainWnd&)> action);
    // Run thread: `change` on the UI thread, not waited for; dropped once the window has gone.
    void Post(std::function<void(InstallUIMainWnd&)> change);
    bool IsCut() const;

    // Run thread: the download the run is in, or null; the window's going stops it.
    void SetDownload(CDownLoadImpl* download);

    // UI thread, as the window goes.
    void Cut();

private:
    InstallUIMainWnd* WindowOnUi() const;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    InstallUIMainWnd* window_;  // null once cut
    CDownLoadImpl* download_ = nullptr;
};
