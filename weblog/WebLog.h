// The service client: usage records, reports and queries to the maker's log service over GET, the
// per-machine identity, the public address lookup and the analytics hit. No lock: one operation at
// a time per object, from any thread.
#pragma once

#include <cstdint>
#include <string>

#include "weblog/CurlPoster.h"
#include "weblog/IWebLog.h"
#include "weblog/ServiceEndpoints.h"

class WebLog final : public IWebLog {
public:
    explicit WebLog(const ServiceEndpoints& endpoints);
    ~WebLog();
    WebLog(const WebLog&) = delete;
    WebLog& operator=(const WebLog&) = delete;

    int AddUserLog(int opId, int result, const char* resultData, int softwareId, int languageId, int siteId,
                   const char* curVersion, const char* email, int activityId, int versionId) override;
    int GetUserInfo(char** guid, char** userId) override;
    int QueryTools(char** reply, int softwareId, int languageId) override;
    int QueryDownloader(char** reply, int softwareId, int languageId, int siteId) override;
    int ReportLog(int softwareId, const char* email, const char* content, const char* uploadId) override;
    int SendAnalyticsEvent(const char* propertyId, const char* appName, const char* appVersion, const char* category,
                           const char* action, const char* label, const char* customDimensions) override;

    // One GET; appends the body. 0 when it was read to its end with status 200, else -1.
    int HttpGet(const char* url, std::string& body);
    // 0 when the base-URL file was fetched, -1 after three failed tries.
    int RefreshBaseUrl();
    int LookupGeoIp(std::string& publicIp, std::string& country, std::string& city);
    // 0 (the service named the user), -1 (take the creation path), -2 (service unreachable).
    int QueryUserId();
    int CreateIdentity();

private:
    // Up to three GETs into an emptied reply; the first that succeeds ends the loop.
    int GetWithRetries(const std::string& url, std::string& reply);
    void LookupGeoIpIfMissing();

    std::string machineGuid_;
    std::string userId_;
    std::string publicIp_;
    std::string country_;
    std::string city_;
    int useTime_ = 0;
    uint32_t creationTick_ = 0;
    std::string softwareIdText_;
    std::string baseUrl_;
    std::string toolsReply_;
    std::string downloaderReply_;
    CurlPoster poster_;
    ServiceEndpoints endpoints_;
};
