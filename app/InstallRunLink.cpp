/*
 * Runs the install thread's closures on the UI thread's message queue, guarded by a mutex-held
 * window pointer that Cut clears.
 */
#include "app/InstallRunLink.h"

#include "src/DownLoadImpl.h"
#include "uikit/MessageQueue.h"

bool InstallRunLink::Wait(std::function<void(InstallUIMainWnd&)> action)
{
    uikit::MessageQueue& queue = uikit::MessageQueue::Get();
    // On the UI thread the action runs at once; posting and waiting here would block the queue
    // that has to run it.
    if (queue.IsUiThread()) {
        InstallUIMainWnd* window = WindowOnUi();
        if (window != nullptr) action(*window);
        return window != nullptr;
    }
    struct Call {
        bool done = false;
        bool ran = false;
    };
    auto call = std::make_shared<Call>();
    // The closure keeps the link and its Call alive, so a waiter released by Cut leaves nothing
    // dangling when the closure runs later.
    auto self = shared_from_this();
    queue.InvokeAsync([self, call, action] {
        InstallUIMainWnd* window = self->WindowOnUi();
        if (window != nullptr) action(*window);
        std::lock_guard<std::mutex> lock(self->mutex_);
        call->done = true;
        call->ran = window != nullptr;
        self->changed_.notify_all();
    });
    std::unique_lock<std::mutex> lock(mutex_);
    // Wakes when the closure reports or when Cut clears the window, whichever comes first.
    changed_.wait(lock, [&] { return call->done || window_ == nullptr; });
    return call->ran && window_ != nullptr;
}

void InstallRunLink::Post(std::function<void(InstallUIMainWnd&)> change)
{
    auto self = shared_from_this();
    uikit::MessageQueue::Get().InvokeAsync([self, change] {
        if (InstallUIMainWnd* window = self->WindowOnUi()) change(*window);
    });
}

bool InstallRunLink::IsCut() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return window_ == nullptr;
}

void InstallRunLink::SetDownload(CDownLoadImpl* download)
{
    std::lock_guard<std::mutex> lock(mutex_);
    download_ = download;
    // A download registered after the cut is stopped at once, since no later Cut will reach it.
    if (download_ != nullptr && window_ == nullptr) download_->RequestStop();
}

void InstallRunLink::Cut()
{
    std::lock_guard<std::mutex> lock(mutex_);
    window_ = nullptr;
    if (download_ != nullptr) download_->RequestStop();
    changed_.notify_all();
}

InstallUIMainWnd* InstallRunLink::WindowOnUi() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return window_;
}
