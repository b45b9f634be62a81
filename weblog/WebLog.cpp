/*
 * Implements the service client. Each log-service call builds a GET URL on baseUrl_ with QueryUrl
 * and sends it through the platform's HttpGet, while the analytics event goes out as a POST
 * through the owned CurlPoster. GetUserInfo sets up the identity: it refreshes baseUrl_, asks the
 * service for the user id that belongs to the stored GUID and, when that returns -1, creates and
 * stores a new identity. AddUserLog refuses to send while machineGuid_ is empty, so it depends on
 * GetUserInfo having run first. The geo fields are looked up lazily and cached on the object.
 */
#include "weblog/WebLog.h"

#include <cstdio>
#include <cstring>

#include "weblog/MachineFingerprint.h"
#include "weblog/MachineInfo.h"
#include "weblog/WebLogText.h"
#include "platform/clock.h"
#include "platform/guid.h"
#include "platform/network.h"

namespace {

// An AddUserLog call with UseTimeOpId also records the seconds elapsed since construction.
// GeoExtraTries counts the retries that follow the first geo lookup.
constexpr int UseTimeOpId = 10202;
constexpr int QueryTries = 3;
constexpr int GeoExtraTries = 4;
constexpr unsigned long GetTimeoutMs = 6000;
const char* const NewUserId = "1001";

const char* const RequestHeaders =
    "Accept: */*\r\n"
    "Accept-Language: zh-cn\r\n"
    "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0; MyIE2; .NET CLR 1.1.4322)";

bool isEmpty(const char* text)
{
    return text == nullptr || *text == '\0';
}
const char* orEmpty(const char* text)
{
    return text ? text : "";
}

// Truncating to 32 bits lets the unsigned subtraction in AddUserLog wrap correctly across a
// counter rollover: a creation tick of 0xFFFFF000 and a current tick of 0x00000800 give 0x1800 ms.
uint32_t tick32()
{
    return static_cast<uint32_t>(platform::clock().tickCount());
}

}  // namespace

// baseUrl_ starts as the built-in log service and keeps that value until RefreshBaseUrl replaces
// it.
WebLog::WebLog(const ServiceEndpoints& endpoints)
    : creationTick_(tick32()),
      baseUrl_(endpoints.logServiceUrl),
      endpoints_(endpoints)
{}

WebLog::~WebLog() = default;

int WebLog::HttpGet(const char* url, std::string& body)
{
    platform::HttpGetRequest request;
    request.url = orEmpty(url);
    request.headers = RequestHeaders;
    request.timeoutMs = GetTimeoutMs;
    const platform::HttpGetResult result = platform::network().httpGet(request);
    // A request that fails to open, or a status other than 200, gives -1 without touching body. A
    // 200 appends whatever was read even when the read ended in an error, so a partial body can
    // sit alongside a -1.
    if (!result.opened) {
        std::fputs("can not open the URL!", stdout);
        return -1;
    }
    if (result.status != 200) return -1;
    body += result.body;
    return result.error == platform::err::Success ? 0 : -1;
}

int WebLog::GetWithRetries(const std::string& url, std::string& reply)
{
    for (int attempt = 0; attempt < QueryTries; ++attempt) {
        // The reply is cleared before each try, so a partial body from a failed try never ends up
        // in front of the next one.
        reply.clear();
        if (HttpGet(url.c_str(), reply) == 0) return 0;
    }
    return -1;
}

int WebLog::RefreshBaseUrl()
{
    std::string answer;
    if (GetWithRetries(endpoints_.baseUrlFileUrl, answer) != 0) return -1;
    // Only a well-formed https address may move the client; anything else means the built-in one.
    const std::string accepted = AcceptedBaseUrl(answer);
    // A file that is blank or not an https address resets baseUrl_ to the built-in one, dropping
    // any earlier value. A failed fetch returns -1 and leaves baseUrl_ unchanged.
    baseUrl_ = accepted.empty() ? endpoints_.logServiceUrl : accepted;
    return 0;
}

int WebLog::LookupGeoIp(std::string& publicIp, std::string& country, std::string& city)
{
    std::string answer;
    // The result of the first fetch is ignored. An empty answer returns 0 with the outputs
    // untouched, so a later LookupGeoIpIfMissing tries again.
    HttpGet(endpoints_.geoIpUrl.c_str(), answer);
    if (answer.empty()) return 0;
    // At most four more fetches follow, five in all, until an answer contains "success".
    for (int extra = 0; answer.find("success") == std::string::npos; ++extra) {
        if (extra == GeoExtraTries) return -1;
        answer.clear();
        HttpGet(endpoints_.geoIpUrl.c_str(), answer);
    }
    GeoFields fields;
    // A line with too few fields returns -1 and leaves all three outputs as they were.
    if (!ParseGeoCsv(answer, &fields)) return -1;
    country = fields.country;
    city = fields.city;
    publicIp = fields.publicIp;
    return 0;
}

void WebLog::LookupGeoIpIfMissing()
{
    // This runs when either the IP or the country is missing, and it refills all three fields.
    if (publicIp_.empty() || country_.empty()) LookupGeoIp(publicIp_, country_, city_);
}

int WebLog::QueryUserId()
{
    std::string storedGuid;
    std::string storedUserId;
    // The guid may have been read before reading user_id failed. It is kept so that CreateIdentity
    // reuses it instead of making a new one.
    if (MachineInfo().ReadIdentity(storedGuid, storedUserId) != 0) {
        machineGuid_ = storedGuid;
        userId_.clear();
        return -1;
    }
    std::string body;
    // Returning -2 leaves machineGuid_ and userId_ unchanged, and GetUserInfo skips the creation
    // path in that case.
    if (GetWithRetries(QueryUrl(baseUrl_, "/QueryUser").add("guid", storedGuid).str(), body) != 0) return -2;
    machineGuid_ = storedGuid;
    if (!body.empty()) {
        userId_ = body;
        return 0;
    }
    // This value does not last: the -1 makes GetUserInfo call CreateIdentity, which sets userId_
    // to NewUserId and writes that back to the registry.
    userId_ = storedUserId;
    return -1;
}

int WebLog::CreateIdentity()
{
    // A new GUID is made only when none was read. If createGuid fails, the GUID stays empty and
    // nothing is stored.
    if (machineGuid_.empty()) {
        platform::Guid guid;
        if (platform::createGuid(&guid)) machineGuid_ = FormatGuid(guid);
    }
    LookupGeoIpIfMissing();
    userId_ = NewUserId;
    // Without a GUID there is nothing worth keeping for the next run.
    if (!machineGuid_.empty()) MachineInfo().WriteIdentity(machineGuid_, userId_);
    return 0;
}

int WebLog::GetUserInfo(char** guid, char** userId)
{
    // The order matters, because QueryUserId builds its URL on baseUrl_. A failed refresh keeps
    // the current base.
    RefreshBaseUrl();
    if (QueryUserId() == -1) CreateIdentity();
    // &s[0] on an empty std::string points at its terminator, so callers get "" and never null.
    // Each pointer stays valid until that member string changes.
    if (guid) *guid = &machineGuid_[0];
    if (userId) *userId = &userId_[0];
    return 0;
}

int WebLog::AddUserLog(int opId, int result, const char* resultData, int softwareId, int languageId, int siteId,
                       const char* curVersion, const char* email, int activityId, int versionId)
{
    if (opId == UseTimeOpId) {
        // The unsigned difference divided by 1000 gives whole seconds: 125400 ms gives 125.
        useTime_ = static_cast<int>((tick32() - creationTick_) / 1000u);
    } else if (opId == 0) {
        return -1;
    }
    // machineGuid_ stays empty until GetUserInfo or CreateIdentity fills it.
    if (softwareId == 0 || machineGuid_.empty()) return -1;
    softwareIdText_ = FormatId(softwareId);
    LookupGeoIpIfMissing();

    std::string useTime;
    // A use time of zero sends an empty UseTime value rather than "0".
    if (useTime_ != 0) {
        char text[16];
        std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(useTime_));
        useTime = text;
    }
    const std::string url = QueryUrl(baseUrl_, "/AddUserLog")
                                .add("USER_ID", userId_)
                                .addId("OP_ID", opId)
                                .add("SoftWareID", softwareIdText_)
                                .add("RegEmail", email)
                                .add("UseTime", useTime)
                                .add("Location", country_)
                                .add("City", city_)
                                .add("OutIP", publicIp_)
                                .addId("LanguageId", languageId)
                                .addId("Result", result)
                                .add("ResultData", resultData)
                                .addId("SiteID", siteId)
                                .add("CurVersion", curVersion)
                                .addId("ActivityID", activityId)
                                .addId("VersionID", versionId)
                                .str();
    std::string body;
    HttpGet(url.c_str(), body);
    // Success means only that some body came back. HttpGet's return value is not consulted, so a
    // partial body counts as success.
    return body.empty() ? -1 : 0;
}

int WebLog::ReportLog(int softwareId, const char* email, const char* content, const char* uploadId)
{
    if (softwareId == 0) return -1;
    softwareIdText_ = FormatId(softwareId);
    LookupGeoIpIfMissing();
    const std::string url = QueryUrl(baseUrl_, "/ReportLog")
                                .add("USER_ID", userId_)
                                .add("SoftWareID", softwareIdText_)
                                .add("Email", email)
                                .add("OutIP", publicIp_)
                                .add("Content", content)
                                .add("UploadID", uploadId)
                                .str();
    std::string body;
    HttpGet(url.c_str(), body);
    return body.empty() ? -1 : 0;
}

int WebLog::QueryDownloader(char** reply, int softwareId, int languageId, int siteId)
{
    // The reply is cleared before the id check, so a rejected call never exposes the previous
    // reply through an old pointer.
    downloaderReply_.clear();
    if (softwareId == 0 || languageId == 0 || siteId == 0) return -1;
    softwareIdText_ = FormatId(softwareId);
    const std::string url = QueryUrl(baseUrl_, "/QueryDownloader")
                                .addId("LanguageId", languageId)
                                .add("SoftWareID", softwareIdText_)
                                .addId("SiteID", siteId)
                                .str();
    if (GetWithRetries(url, downloaderReply_) != 0) return -1;
    if (reply) *reply = &downloaderReply_[0];
    return 0;
}

int WebLog::QueryTools(char** reply, int softwareId, int languageId)
{
    toolsReply_.clear();
    if (softwareId == 0 || languageId == 0) return -1;
    softwareIdText_ = FormatId(softwareId);
    const std::string url =
        QueryUrl(baseUrl_, "/QueryTools").addId("LanguageId", languageId).add("SoftWareID", softwareIdText_).str();
    if (GetWithRetries(url, toolsReply_) != 0) return -1;
    if (reply) *reply = &toolsReply_[0];
    return 0;
}

int WebLog::SendAnalyticsEvent(const char* propertyId, const char* appName, const char* appVersion,
                               const char* category, const char* action, const char* label,
                               const char* customDimensions)
{
    // label is the only text that may be missing; a null label is sent as an empty el.
    if (isEmpty(propertyId) || isEmpty(appName) || isEmpty(appVersion) || isEmpty(category) || isEmpty(action) ||
        isEmpty(customDimensions)) {
        return -2;
    }
    std::string clientId;
    // The result is ignored: an unreadable serial or a missing adapter only makes the client id
    // shorter.
    MachineFingerprint(clientId);
    clientId += MacText();

    std::string body = "v=1&tid=" + UrlEncode(propertyId);
    body += "&cid=" + UrlEncode(clientId);
    body += "&t=event&ec=" + UrlEncode(category);
    body += "&ea=" + UrlEncode(action);
    body += "&el=" + UrlEncode(orEmpty(label));
    body += "&an=" + UrlEncode(appName);
    body += "&av=" + UrlEncode(appVersion);
    // customDimensions is appended as it is, not encoded. It must therefore arrive already encoded
    // and carry its own leading separator, or it runs into the av value.
    body += customDimensions;

    // A transport failure or a status other than 200 gives -1. A reply that does not start with
    // "GIF" gives -3.
    if (poster_.Post(endpoints_.analyticsUrl, std::string(), body) != 0) return -1;
    if (poster_.GetStatus() != 200) return -1;
    const std::string& response = poster_.Response();
    if (response.empty()) return -1;
    return response.compare(0, 3, "GIF") == 0 ? 0 : -3;
}
