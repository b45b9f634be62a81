// The exported functions: the only way to make and free a client, and the fire-and-forget record
// an installer script sends.
#include <cstdio>
#include <new>
#include <system_error>
#include <thread>

#include "weblog/IWebLog.h"
#include "weblog/WebLog.h"

namespace {

constexpr int IdentityCalls = 3;

struct NsisRecord {
    int opId;
    int softwareId;
    int languageId;
    int siteId;
};

// Each call owns its record and its client, so overlapping calls cannot send each other's ids.
void NSISLogWorker(WebLog* client, NsisRecord record)
{
    bool identified = false;
    for (int call = 0; call < IdentityCalls && !identified; ++call) {
        char* guid = nullptr;
        char* userId = nullptr;
        client->GetUserInfo(&guid, &userId);
        identified = guid != nullptr || userId != nullptr;
    }
    if (identified) {
        client->AddUserLog(record.opId, 1, "", record.softwareId, record.languageId, record.siteId, "", "", 0, 0);
    }
    DestroyExportObj(client);
}

}  // namespace

extern "C" IWebLog* WEBLOG_CALL CreateExportObj()
{
    return new (std::nothrow) WebLog(ServiceEndpoints::ForNewObjects());
}

extern "C" void WEBLOG_CALL DestroyExportObj(IWebLog* object)
{
    if (!object) return;
    std::fputs("00000000000000000000000000000000000", stdout);
    // Every object handed out is a WebLog.
    delete static_cast<WebLog*>(object);
}

extern "C" int WEBLOG_CALL NSISLog(int opId, int softwareId, int languageId, int siteId)
{
    WebLog* client = new (std::nothrow) WebLog(ServiceEndpoints::ForNewObjects());
    if (!client) return 0;
    try {
        std::thread(NSISLogWorker, client, NsisRecord{opId, softwareId, languageId, siteId}).detach();
    } catch (const std::system_error&) {
        DestroyExportObj(client);  // no thread: the record is not sent
    }
    return 0;
}
