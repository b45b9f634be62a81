#include "src/CEventReporter.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <system_error>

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
// network; past it the process ends without waiting further.
constexpr std::chrono::milliseconds ShutdownBound{3000};

const char* orEmpty(const char* text)
{
    return text ? text : "";
}

}  // namespace

struct CEventReporter::State {
    // Fixed at construction.
    std::string ownVersion;
    std::string osText;
    std::string languagePart;
    std::string countryPart;

    // The client runs one operation at a time: queued hits, immediate hits and the identity.
    std::mutex sendMutex;
    IWebLog* client = nullptr;

    std::mutex queueMutex;
    std::condition_variable queueChanged;
    std::deque<EventRecord> queue;
    bool stop = false;       // drain what is queued, then end
    bool abandoned = false;  // shutdown stopped waiting: end after the hit in flight, free the client
    bool finished = false;   // the sender has ended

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

    // -1 when there is no client (any more).
    int send(const EventRecord& record)
    {
        const std::string dimensions = customDimensions();
        std::lock_guard<std::mutex> lock(sendMutex);
        if (!client) return -1;
        return client->SendAnalyticsEvent(PropertyId, ClientName, ownVersion.c_str(), record.category.c_str(),
                                          record.action.c_str(), record.label.c_str(), dimensions.c_str());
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

    void freeClient()
    {
        std::lock_guard<std::mutex> lock(sendMutex);
        DestroyExportObj(client);
        client = nullptr;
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
    state_->client = CreateExportObj();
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
    {
        std::lock_guard<std::mutex> lock(s.queueMutex);
        if (s.stop) return;
        s.stop = true;
    }
    s.queueChanged.notify_all();
    if (!sender_.joinable()) {
        s.freeClient();
        return;
    }
    bool ended;
    {
        std::unique_lock<std::mutex> lock(s.queueMutex);
        ended = s.queueChanged.wait_for(lock, shutdownBound_, [&] { return s.finished; });
        if (!ended) s.abandoned = true;
    }
    if (ended) {
        sender_.join();
        s.freeClient();
    } else {
        // The sender frees the client itself once its hit in flight is done.
        sender_.detach();
    }
}

void CEventReporter::senderThread(std::shared_ptr<State> state)
{
    State& s = *state;
    {
        std::lock_guard<std::mutex> lock(s.sendMutex);
        for (int call = 0; call < IdentityCalls && s.client; ++call) {
            char* guid = nullptr;
            char* userId = nullptr;
            s.client->GetUserInfo(&guid, &userId);
            if (guid || userId) break;
        }
    }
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
        }
        s.send(record);  // a failed hit is not retried
    }

    bool freeHere;
    {
        std::lock_guard<std::mutex> lock(s.queueMutex);
        s.finished = true;
        freeHere = s.abandoned;
    }
    s.queueChanged.notify_all();
    if (freeHere) s.freeClient();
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
    if (immediate) return state_->send(record);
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
