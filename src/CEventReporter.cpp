#include "src/CEventReporter.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <system_error>
#include <utility>

#include "src/FuntionImpl.h"
#include "weblog/IWebLog.h"
#include "weblog/WebLogText.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/network.h"

namespace {

const char* const PropertyId = "UA-582039465-3";
const char* const ClientName = "Downloader";
constexpr int IdentityCalls = 3;
// Long enough for the hit in flight to finish (the post's own limit is 20 s) in all but a hung
// network; past it the process ends without waiting further. A close that named its own deadline
// shortens it.
constexpr std::chrono::milliseconds ShutdownBound{3000};

const char* orEmpty(const char* text)
{
    return text ? text : "";
}

}  // namespace

// One service client and the operations on it, one at a time. Closing it never waits: a post in
// flight frees the client when it returns, so a hung request cannot hold the process's exit.
class ClientLine {
public:
    ~ClientLine() { DestroyExportObj(client_); }

    void open(IWebLog* client) { client_ = client; }

    // op(client)'s result, or -1 when the line has no client or is closed.
    template <typename Op>
    int use(Op op)
    {
        IWebLog* client = nullptr;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            free_.wait(lock, [&] { return !busy_ || closed_; });
            if (closed_ || !client_) return -1;
            busy_ = true;
            client = client_;
        }
        const int result = op(client);
        IWebLog* doomed = nullptr;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            busy_ = false;
            if (closed_) std::swap(doomed, client_);
        }
        free_.notify_all();
        DestroyExportObj(doomed);
        return result;
    }

    void close()
    {
        IWebLog* doomed = nullptr;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            closed_ = true;
            if (!busy_) std::swap(doomed, client_);
        }
        free_.notify_all();
        DestroyExportObj(doomed);
    }

private:
    std::mutex mutex_;
    std::condition_variable free_;
    IWebLog* client_ = nullptr;
    bool busy_ = false;
    bool closed_ = false;
};

struct CEventReporter::State {
    // Fixed at construction.
    std::string ownVersion;
    std::string osText;
    std::string languagePart;
    std::string countryPart;

    // Queued hits and the identity go out on one client, hits sent at once on another: the closing
    // event never waits behind a queued hit that the host holds.
    ClientLine queued;
    ClientLine immediate;

    std::mutex queueMutex;
    std::condition_variable queueChanged;
    std::deque<EventRecord> queue;
    bool stop = false;       // drain what is queued, then end
    bool abandoned = false;  // shutdown stopped waiting: end after the operation in flight
    bool busy = false;       // the sender is inside a request
    bool finished = false;   // the sender has ended
    bool hasStopDeadline = false;
    std::chrono::steady_clock::time_point stopDeadline;

    std::mutex idsMutex;
    int softwareId = 0;
    int siteId = 0;
    int languageId = 0;
    std::string softwareVersion;
    std::string softwareName;
    std::string downloadUrl;

    std::string customDimensions()
    {
        std::lock_guard<std::mutex> lock(idsMutex);
        std::string text;
        text += "&cd1=" + UrlEncode(ownVersion);
        text += "&cd2=" + UrlEncode(FuntionImpl::GetChannelType(siteId));
        text += "&cd3=" + UrlEncode(FuntionImpl::GetSiteName(siteId, downloadUrl));
        text += "&cd4=" + UrlEncode(softwareName);
        text += "&cd5=" + UrlEncode(countryPart);
        text += "&cd6=" + UrlEncode(languagePart);
        text += "&cd7=" + UrlEncode(osText);
        return text;
    }

    // -1 when the line has no client (any more).
    int send(ClientLine& line, const EventRecord& record)
    {
        const std::string dimensions = customDimensions();
        return line.use([&](IWebLog* client) {
            return client->SendAnalyticsEvent(PropertyId, ClientName, ownVersion.c_str(), record.category.c_str(),
                                              record.action.c_str(), record.label.c_str(), dimensions.c_str());
        });
    }

    void enqueue(EventRecord record)
    {
        {
            std::lock_guard<std::mutex> lock(queueMutex);
            if (stop) return;  // after shutdown nothing would send it
            queue.push_back(std::move(record));
        }
        queueChanged.notify_all();
    }

    void setBusy(bool value)
    {
        {
            std::lock_guard<std::mutex> lock(queueMutex);
            busy = value;
        }
        queueChanged.notify_all();
    }
};

CEventReporter* CEventReporter::getInstance()
{
    // Never deleted: a late event from another exit handler still finds an object that answers
    // (queued events are dropped, immediate ones give -1 once the client is gone).
    static CEventReporter* const instance = [] {
        CEventReporter* reporter = new CEventReporter();
        std::atexit([] { getInstance()->shutdown(); });
        return reporter;
    }();
    return instance;
}

CEventReporter::CEventReporter() : state_(std::make_shared<State>()), shutdownBound_(ShutdownBound)
{
    const std::wstring ownPath = platform::knownFolders().modulePath();
    state_->ownVersion = FuntionImpl::GetFileVersion(ownPath.c_str());
    state_->osText = FuntionImpl::GetOSName() + (FuntionImpl::IsWow64() ? " 64bit" : " 32bit");
    const std::string locale = FuntionImpl::GetLocaleName();
    const size_t underscore = locale.find('_');
    if (underscore == std::string::npos) {
        state_->languagePart = "Unknown";
        state_->countryPart = "Unknown";
    } else {
        state_->languagePart = locale.substr(0, underscore);
        state_->countryPart = locale.substr(underscore + 1);
    }
    // The sender uses these until the exit handler has stopped it: made before that handler is
    // registered, they are destroyed after it has run.
    platform::network();
    platform::fileSystem();
    platform::clock();
    state_->queued.open(CreateExportObj());
    state_->immediate.open(CreateExportObj());
    try {
        sender_ = std::thread(&CEventReporter::senderThread, state_);
    } catch (const std::system_error&) {
        // No sender: queued events stay queued; immediate ones still go out.
    }
}

CEventReporter::~CEventReporter()
{
    shutdown();
}

void CEventReporter::shutdown()
{
    State& s = *state_;
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::now() + shutdownBound_;
    {
        std::lock_guard<std::mutex> lock(s.queueMutex);
        if (s.stop) return;
        s.stop = true;
        if (s.hasStopDeadline) deadline = std::min(deadline, s.stopDeadline);
    }
    s.queueChanged.notify_all();
    bool ended = true;
    if (sender_.joinable()) {
        std::unique_lock<std::mutex> lock(s.queueMutex);
        if (!s.queueChanged.wait_until(lock, deadline, [&] { return s.finished; })) {
            // Out of time: a sender between requests ends at once and is joined; one inside a
            // request is left to it.
            s.abandoned = true;
            s.queueChanged.notify_all();
            s.queueChanged.wait(lock, [&] { return s.finished || s.busy; });
            ended = s.finished;
        }
    }
    if (ended && sender_.joinable()) {
        sender_.join();
    } else if (sender_.joinable()) {
        sender_.detach();
    }
    // Neither waits for a request in flight: its thread frees the client when the request returns.
    s.queued.close();
    s.immediate.close();
}

void CEventReporter::setStopDeadline(std::chrono::steady_clock::time_point deadline)
{
    State& s = *state_;
    std::lock_guard<std::mutex> lock(s.queueMutex);
    if (!s.hasStopDeadline || deadline < s.stopDeadline) s.stopDeadline = deadline;
    s.hasStopDeadline = true;
}

void CEventReporter::senderThread(std::shared_ptr<State> state)
{
    State& s = *state;
    s.setBusy(true);
    s.queued.use([](IWebLog* client) {
        for (int call = 0; call < IdentityCalls; ++call) {
            char* guid = nullptr;
            char* userId = nullptr;
            client->GetUserInfo(&guid, &userId);
            if (guid || userId) break;
        }
        return 0;
    });
    s.setBusy(false);
    EventRecord launch;
    launch.value = 10201;
    launch.category = "DownloaderInfo00";
    launch.action = "launchDownloader001";
    s.enqueue(std::move(launch));

    for (;;) {
        EventRecord record;
        {
            std::unique_lock<std::mutex> lock(s.queueMutex);
            s.queueChanged.wait(lock, [&] { return s.stop || !s.queue.empty(); });
            if (s.queue.empty() || s.abandoned) break;
            record = std::move(s.queue.front());
            s.queue.pop_front();
            s.busy = true;
        }
        s.send(s.queued, record);  // a failed hit is not retried
        s.setBusy(false);
    }

    {
        std::lock_guard<std::mutex> lock(s.queueMutex);
        s.finished = true;
    }
    s.queueChanged.notify_all();
}

int CEventReporter::sendEvent(const char* category, const char* action, const char* label, bool immediate)
{
    return sendEventEx(0, action, immediate, 0, nullptr, label, category);
}

int CEventReporter::sendEventEx(int value, const char* action, bool immediate, int extra, const char* extraText,
                                const char* label, const char* category)
{
    EventRecord record;
    record.value = value;
    record.extra = extra;
    record.extraText = orEmpty(extraText);
    record.action = orEmpty(action);
    record.label = orEmpty(label);
    record.category = orEmpty(category);
    if (immediate) return state_->send(state_->immediate, record);
    state_->enqueue(std::move(record));
    return 0;
}

void CEventReporter::setReportIds(int softwareId, int siteId, int languageId, std::string version,
                                  std::string softwareName, std::string downloadUrl)
{
    State& s = *state_;
    std::lock_guard<std::mutex> lock(s.idsMutex);
    s.softwareId = softwareId;
    s.siteId = siteId;
    s.languageId = languageId;
    s.softwareVersion = std::move(version);
    s.softwareName = std::move(softwareName);
    s.downloadUrl = std::move(downloadUrl);
}

std::string CEventReporter::buildCustomDimensions()
{
    return state_->customDimensions();
}
