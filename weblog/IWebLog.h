// The service client as the setup and outside callers (an installer script) see it: an abstract
// interface made and freed only through the exported functions below.
#pragma once

#if defined(_WIN32)
#define WEBLOG_CALL __cdecl
#else
#define WEBLOG_CALL
#endif

class IWebLog {
public:
    // Texts are null-terminated narrow strings; resultData, curVersion and email may be null.
    virtual int AddUserLog(int opId, int result, const char* resultData, int softwareId, int languageId, int siteId,
                           const char* curVersion, const char* email, int activityId, int versionId) = 0;
    // Both out-pointers get the object's texts, valid until the next call or DestroyExportObj.
    virtual int GetUserInfo(char** guid, char** userId) = 0;
    virtual int QueryTools(char** reply, int softwareId, int languageId) = 0;
    virtual int QueryDownloader(char** reply, int softwareId, int languageId, int siteId) = 0;
    virtual int ReportLog(int softwareId, const char* email, const char* content, const char* uploadId) = 0;
    virtual int SendAnalyticsEvent(const char* propertyId, const char* appName, const char* appVersion,
                                   const char* category, const char* action, const char* label,
                                   const char* customDimensions) = 0;

protected:
    // Objects are freed by DestroyExportObj only, never through this interface.
    ~IWebLog() = default;
};

extern "C" {
IWebLog* WEBLOG_CALL CreateExportObj();
void WEBLOG_CALL DestroyExportObj(IWebLog* object);
// Sends one usage record from a thread of its own; returns 0 at once.
int WEBLOG_CALL NSISLog(int opId, int softwareId, int languageId, int siteId);
}
