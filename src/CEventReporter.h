// Usage events: a process-wide queue that a sender thread turns into analytics hits, in order.
#pragma once

#include <string>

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
    static CEventReporter* getInstance();

    int sendEvent(const char* category, const char* action, const char* label, bool immediate);
    int sendEventEx(int value, const char* action, bool immediate, int extra, const char* extraText,
                    const char* label, const char* category);
    void setReportIds(int softwareId, int siteId, int languageId, std::string version, std::string softwareName,
                      std::string downloadUrl);
    std::string buildCustomDimensions();
};
