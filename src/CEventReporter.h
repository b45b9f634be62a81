// Usage events: a process-wide queue that a sender thread turns into analytics hits, in order.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <thread>

struct EventRecord {
    int value = 0;
    int extra = 0;
    std::string extraText;
    std::string action;
    std::string label;
    std::string category;
};

class CEventReporter {
public:
    // Made on first use; stopped at process exit (the sender ends, the clients are freed).
    static CEventReporter* getInstance();

    int sendEvent(const char* category, const char* action, const char* label, bool immediate);
    // Queued: 0. Immediate: the hit's result, or -1 without a service client.
    int sendEventEx(int value, const char* action, bool immediate, int extra, const char* extraText, const char* label,
                    const char* category);
    void setReportIds(int softwareId, int siteId, int languageId, std::string version, std::string softwareName,
                      std::string downloadUrl);
    std::string buildCustomDimensions();
    // The stop at exit waits for the sender no later than this (the earliest one named counts), so
    // a close and the exit after it share one bound.
    void setStopDeadline(std::chrono::steady_clock::time_point deadline);

private:
    struct State;

    CEventReporter();
    ~CEventReporter();
    CEventReporter(const CEventReporter&) = delete;
    CEventReporter& operator=(const CEventReporter&) = delete;

    // Stop flag, wake, join within a bound, then free the clients without waiting for a request in
    // flight. Runs once.
    void shutdown();
    static void senderThread(std::shared_ptr<State> state);

    // The test tree only: fresh reporters and a look at their shutdown.
    friend class CEventReporterTestAccess;

    // Shared with the sender thread, which keeps it alive if it outlives the bound of shutdown().
    std::shared_ptr<State> state_;
    std::thread sender_;
    std::chrono::milliseconds shutdownBound_;
};
