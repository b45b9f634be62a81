// The service client against the simulated log service over HTTPS: the requests it sends, the
// identity it keeps in the registry, the base URL and the address lookup.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "weblog/MachineInfo.h"
#include "weblog/WebLog.h"
#include "WebLogTestWorld.h"
#include "platform/codepage.h"
#include "platform/registry.h"
#include "platform/service.h"

namespace {

using simulator::RouteScenario;
using simulator::SimulatorRecord;

// The registry key under LocalMachine that holds the "guid" and "user_id" values; SetUp deletes
// both, so each test starts as a machine that never ran a setup.
const wchar_t* const IdentityKey = L"SOFTWARE\\VadiZedi13";
// Written in the same 36-character upper-case form the client produces, so it compares as text
// with GetUserInfo's answer and with the request targets.
const char* const StoredGuid = "0A1B2C3D-4E5F-0607-0809-AABBCCDDEEFF";

// The log service's own requests; the geolocation lookup and the base-URL file reach the simulator
// too, and leaving them out lets a test expect exactly one record per call.
bool isLogRoute(const std::string& route)
{
    return route == "AddUserLog" || route == "ReportLog" || route == "QueryDownloader" || route == "QueryTools" ||
           route == "QueryUser";
}

// The route fails its first `first` requests with the given status and answers as usual
// afterwards, so failing(2) lets a client that tries three times succeed on the third.
RouteScenario failing(int first, int status = 500)
{
    RouteScenario s;
    s.failFirst = first;
    s.failStatus = status;
    return s;
}

RouteScenario answering(int status, const std::string& body)
{
    RouteScenario s;
    s.status = status;
    s.hasBody = true;
    s.body = body;
    return s;
}

// An answer the client cannot use: too few fields for the geolocation line, no address for the
// base-URL file.
RouteScenario malformed()
{
    RouteScenario s;
    s.malformed = true;
    return s;
}

class WebLogService : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without a started simulator, every later expectation would fail for an unrelated reason,
        // so the test stops here and shows the simulator's error.
        ASSERT_TRUE(sim_.started()) << sim_->lastError();
        platform::registry().deleteValue(platform::RegRoot::LocalMachine, IdentityKey, L"guid");
        platform::registry().deleteValue(platform::RegRoot::LocalMachine, IdentityKey, L"user_id");
    }

    // Each call builds a new client with no state in memory, which is how a test sees what a
    // freshly started setup does.
    std::unique_ptr<WebLog> client() { return std::make_unique<WebLog>(sim_.endpoints()); }

    // A machine that has run a setup before.
    void storeIdentity(const std::string& guid, const std::string& userId)
    {
        ASSERT_EQ(MachineInfo().WriteIdentity(guid, userId), 0);
    }

    static std::string registryText(const wchar_t* name)
    {
        platform::RegValue value;
        // A value that cannot be read gives "<missing>", so an absent value is never mistaken for
        // an empty one; the wide text is converted to the ANSI code page so it compares with the
        // narrow strings of the cases.
        if (platform::registry().queryValue(platform::RegRoot::LocalMachine, IdentityKey, name,
                                            platform::RegAccess::Read, 1024, &value) != platform::err::Success) {
            return "<missing>";
        }
        return platform::wideToMultiByte(platform::regValueText(value), platform::CodePageAnsi);
    }

    std::vector<SimulatorRecord> logRequests()
    {
        std::vector<SimulatorRecord> selected;
        for (const SimulatorRecord& r : sim_->records()) {
            if (isLogRoute(r.route)) selected.push_back(r);
        }
        return selected;
    }

    wltest::TlsSimulator sim_;
};

TEST_F(WebLogService, EveryRequestCarriesItsValuesInOrderAndEncoded)
{
    auto first = client();
    char* guid = nullptr;
    char* userId = nullptr;
    // On a fresh registry the first object creates the identity itself; the GUID is kept to build
    // the expected QueryUser target.
    ASSERT_EQ(first->GetUserInfo(&guid, &userId), 0);
    const std::string machineGuid = guid;
    ASSERT_EQ(machineGuid.size(), 36u);
    ASSERT_STREQ(userId, "1001");

    char* reply = nullptr;
    // Each target fixes the field order and the encodings: ids become eight places (10201 gives
    // "00010201", -5 gives "-0000005"), null texts become empty fields, "@" becomes %40 and a
    // space "+", and Location, City and OutIP come from the simulator's geolocation answer.
    const struct {
        const char* what;
        std::function<int(WebLog&)> call;
        std::string target;
    } cases[] = {
        {"usage record",
         [](WebLog& c) { return c.AddUserLog(10201, 1, "data x", 141, 1033, 101, "1.0.0.0", "a@b.c", 5, 7); },
         "/AddUserLog?USER_ID=1001&OP_ID=00010201&SoftWareID=00000141&RegEmail=a%40b.c&UseTime=&Location=Testland"
         "&City=Testville&OutIP=127.0.0.1&LanguageId=00001033&Result=00000001&ResultData=data+x&SiteID=00000101"
         "&CurVersion=1.0.0.0&ActivityID=00000005&VersionID=00000007"},
        {"usage record with null texts",
         [](WebLog& c) { return c.AddUserLog(5, -5, nullptr, 141, 0, 0, nullptr, nullptr, 0, 0); },
         "/AddUserLog?USER_ID=1001&OP_ID=00000005&SoftWareID=00000141&RegEmail=&UseTime=&Location=Testland"
         "&City=Testville&OutIP=127.0.0.1&LanguageId=00000000&Result=-0000005&ResultData=&SiteID=00000000"
         "&CurVersion=&ActivityID=00000000&VersionID=00000000"},
        {"report", [](WebLog& c) { return c.ReportLog(141, nullptr, "a b&c", "9"); },
         "/ReportLog?USER_ID=1001&SoftWareID=00000141&Email=&OutIP=127.0.0.1&Content=a+b%26c&UploadID=9"},
        {"descriptor query", [&](WebLog& c) { return c.QueryDownloader(&reply, 141, 1033, 101); },
         "/QueryDownloader?LanguageId=00001033&SoftWareID=00000141&SiteID=00000101"},
        {"tools query", [&](WebLog& c) { return c.QueryTools(&reply, 141, 1033); },
         "/QueryTools?LanguageId=00001033&SoftWareID=00000141"},
        {"user query of a second object",
         [](WebLog& c) {
             char* g = nullptr;
             char* u = nullptr;
             return c.GetUserInfo(&g, &u);
         },
         "/QueryUser?guid=" + machineGuid},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim_->clearRecords();
        // Only a client that finds an identity already stored sends QueryUser, and the first
        // object created its own, so the user query needs an object built afterwards.
        auto second = client();
        // 10 is the length of "/QueryUser", so the second object is used for the user query alone.
        WebLog& target = c.target.compare(0, 10, "/QueryUser") == 0 ? *second : *first;
        EXPECT_EQ(c.call(target), 0);
        const auto requests = logRequests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].target, c.target);
        EXPECT_TRUE(requests[0].tls);
    }
}

TEST_F(WebLogService, RequestsThatAGuardRefusesSendNothing)
{
    auto c = client();
    // Before GetUserInfo the client has no user id, so the usage record is refused without a
    // request.
    EXPECT_EQ(c->AddUserLog(10201, 1, "", 141, 1033, 101, "", "", 0, 0), -1) << "no identity yet";
    char* guid = nullptr;
    char* userId = nullptr;
    c->GetUserInfo(&guid, &userId);
    char* earlier = nullptr;
    // A first descriptor reply is kept to show below what a refused query does to an earlier
    // answer.
    ASSERT_EQ(c->QueryDownloader(&earlier, 141, 1033, 101), 0);
    ASSERT_STRNE(earlier, "");
    sim_->clearRecords();

    // A zero operation id, software id or language id each ends the call with -1 before any
    // request, and the caller's reply pointer keeps its value.
    EXPECT_EQ(c->AddUserLog(0, 1, "", 141, 1033, 101, "", "", 0, 0), -1);
    EXPECT_EQ(c->AddUserLog(10201, 1, "", 0, 1033, 101, "", "", 0, 0), -1);
    EXPECT_EQ(c->ReportLog(0, "", "text", "1"), -1);
    char sentinel[] = "untouched";
    char* reply = sentinel;
    EXPECT_EQ(c->QueryDownloader(&reply, 141, 0, 101), -1);
    EXPECT_EQ(reply, sentinel);
    // The earlier reply lives in storage the client owns and writes again, so a caller cannot keep
    // an old reply across later queries.
    EXPECT_STREQ(earlier, "") << "the previous descriptor reply is emptied";
    EXPECT_EQ(c->QueryTools(&reply, 0, 1033), -1);
    EXPECT_EQ(reply, sentinel);
    // All records, not only the log routes: no lookup or file request happens either.
    EXPECT_TRUE(sim_->records().empty());
}

TEST_F(WebLogService, QueriesTryThreeTimesAndRecordsTrustTheBodyAlone)
{
    auto c = client();
    char* guid = nullptr;
    char* userId = nullptr;
    // An identity first, so records and reports are not refused for lack of a user id.
    c->GetUserInfo(&guid, &userId);
    char sentinel[] = "untouched";
    const std::string descriptor = simulator::MakerSimulator::usualReply("QueryDownloader");
    const std::string tools = simulator::MakerSimulator::usualReply("QueryTools");

    // Queries send up to three requests and count any failing status, 404 included, as a failure,
    // while an empty 200 body is a reply; records and reports go out once, and an empty body gives
    // -1 even with status 200.
    const struct {
        const char* what;
        const char* route;
        RouteScenario scenario;
        int result;
        size_t requests;
        const char* reply;  // expected reply text; nullptr: the pointer stays untouched
    } cases[] = {
        {"two failures, then the reply", "QueryDownloader", failing(2), 0, 3, descriptor.c_str()},
        {"three failures", "QueryDownloader", failing(3), -1, 3, nullptr},
        {"not found three times", "QueryDownloader", answering(404, "gone"), -1, 3, nullptr},
        {"empty reply is a reply", "QueryDownloader", answering(200, ""), 0, 1, ""},
        {"tools after one failure", "QueryTools", failing(1, 503), 0, 2, tools.c_str()},
        {"record answered 500", "AddUserLog", answering(500, "error page"), -1, 1, nullptr},
        {"record answered empty", "AddUserLog", answering(200, ""), -1, 1, nullptr},
        {"report answered", "ReportLog", RouteScenario(), 0, 1, nullptr},
        {"report answered empty", "ReportLog", answering(200, ""), -1, 1, nullptr},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // Each case starts from the simulator's usual answers on every route.
        sim_->setScenario(simulator::SimulatorScenario());
        sim_->setRoute(k.route, k.scenario);
        sim_->clearRecords();
        char* reply = sentinel;
        const std::string route = k.route;
        int result;
        if (route == "QueryDownloader") {
            result = c->QueryDownloader(&reply, 141, 1033, 101);
        } else if (route == "QueryTools") {
            result = c->QueryTools(&reply, 141, 1033);
        } else if (route == "AddUserLog") {
            result = c->AddUserLog(10201, 1, "", 141, 1033, 101, "", "", 0, 0);
        } else {
            result = c->ReportLog(141, "", "text", "1");
        }
        EXPECT_EQ(result, k.result);
        // recordsFor counts one route, so the count is the number of attempts the client made.
        EXPECT_EQ(sim_->recordsFor(k.route).size(), k.requests);
        if (k.reply == nullptr) {
            EXPECT_EQ(reply, sentinel);
        } else {
            EXPECT_STREQ(reply, k.reply);
        }
    }
}

TEST_F(WebLogService, UseTimeCountsWholeSecondsFromConstructionOnceReported)
{
    wltest::ManualClock clock;
    // The scoped service puts the manual clock in place of the platform's, so the client's ticks
    // move only by the steps below.
    platform::ScopedService<platform::Clock> useClock(clock);
    // The count wraps 10001 ms after this start, inside the second step (5000 + 25999 ms), so "30"
    // holds only if the client measures across the wrap.
    clock.ticks = 0xFFFFFFFFull - 10000;  // the 32-bit tick count wraps on the way
    auto c = client();
    char* guid = nullptr;
    char* userId = nullptr;
    c->GetUserInfo(&guid, &userId);

    const struct {
        uint64_t advanceMs;
        int opId;
        const char* useTime;
    } steps[] = {{5000, 10201, ""}, {25999, 10202, "30"}, {60000, 10203, "30"}};
    for (const auto& step : steps) {
        clock.ticks += step.advanceMs;
        sim_->clearRecords();
        c->AddUserLog(step.opId, 1, "", 141, 1033, 101, "", "", 0, 0);
        const auto records = sim_->recordsFor("AddUserLog");
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].field("UseTime"), step.useTime) << step.opId;
        EXPECT_TRUE(records[0].hasField("UseTime"));
    }
}

TEST_F(WebLogService, AddressLookupRetriesUntilSuccessAndParsesOnlyAWholeLine)
{
    // A failure answered with status 200 is asked again, up to five times in all; a malformed line
    // or a 500 answer is asked once, and the record then carries empty Location, City and OutIP.
    const struct {
        const char* what;
        RouteScenario csv;
        size_t lookups;
        const char *country, *city, *ip;
    } cases[] = {
        {"first answer", RouteScenario(), 1, "Testland", "Testville", "127.0.0.1"},
        {"success on the third answer", failing(2, 200), 3, "Testland", "Testville", "127.0.0.1"},
        {"never success", failing(5, 200), 5, "", "", ""},
        {"too few fields", malformed(), 1, "", "", ""},
        {"empty first answer", failing(1, 500), 1, "", "", ""},
    };
    // Stored once before the loop, so each case's new client performs its lookup at the usage
    // record.
    storeIdentity(StoredGuid, "1001");
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        sim_->setRoute("csv", k.csv);
        auto c = client();
        char* guid = nullptr;
        char* userId = nullptr;
        c->GetUserInfo(&guid, &userId);  // the identity exists: no lookup here
        sim_->clearRecords();
        c->AddUserLog(10201, 1, "", 141, 1033, 101, "", "", 0, 0);
        EXPECT_EQ(sim_->recordsFor("csv").size(), k.lookups);
        const auto records = sim_->recordsFor("AddUserLog");
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].field("Location"), k.country);
        EXPECT_EQ(records[0].field("City"), k.city);
        EXPECT_EQ(records[0].field("OutIP"), k.ip);
    }
}

TEST_F(WebLogService, IdentityFollowsTheRegistryAndTheLogService)
{
    enum class Stored { Nothing, GuidOnly, Both };
    // A new or GUID-only machine gets "1001" with no QueryUser and stores it; with both values
    // stored, an answer of 58213 is returned while "777" stays in the registry, an empty answer
    // gives and stores "1001", and an unreachable service is asked three times, returns empty
    // texts and changes nothing.
    const struct {
        const char* what;
        Stored stored;
        RouteScenario queryUser;
        bool newGuid;
        const char* userId;
        const char* registryUserId;
        size_t userQueries;
    } cases[] = {
        {"first run", Stored::Nothing, RouteScenario(), true, "1001", "1001", 0},
        {"GUID without user id", Stored::GuidOnly, RouteScenario(), false, "1001", "1001", 0},
        {"service names the user", Stored::Both, answering(200, "58213"), false, "58213", "777", 1},
        {"service answers empty", Stored::Both, answering(200, ""), false, "1001", "1001", 1},
        {"service unreachable", Stored::Both, failing(1000), false, "", "777", 3},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // SetUp again, because the previous case left an identity in the registry.
        SetUp();
        if (k.stored != Stored::Nothing) storeIdentity(StoredGuid, "777");
        if (k.stored == Stored::GuidOnly) {
            // Removing user_id after writing both gives the GUID-only state.
            platform::registry().deleteValue(platform::RegRoot::LocalMachine, IdentityKey, L"user_id");
        }
        sim_->setRoute("QueryUser", k.queryUser);
        sim_->clearRecords();

        auto c = client();
        char* guid = nullptr;
        char* userId = nullptr;
        EXPECT_EQ(c->GetUserInfo(&guid, &userId), 0);
        ASSERT_NE(guid, nullptr);
        ASSERT_NE(userId, nullptr);
        const bool unreachable = k.queryUser.failFirst > 0;
        if (k.newGuid) {
            EXPECT_EQ(std::string(guid).size(), 36u);
            EXPECT_NE(std::string(guid), StoredGuid);
            // A new GUID has no lower-case hex digits and no braces.
            EXPECT_EQ(std::string(guid).find_first_of("abcdef{}"), std::string::npos);
        } else {
            // Even with the GUID stored, an unreachable service gives an empty GUID back.
            EXPECT_STREQ(guid, unreachable ? "" : StoredGuid);
        }
        EXPECT_STREQ(userId, k.userId);
        EXPECT_EQ(registryText(L"guid"), k.newGuid ? std::string(guid) : std::string(StoredGuid));
        EXPECT_EQ(registryText(L"user_id"), k.registryUserId);
        const auto queries = sim_->recordsFor("QueryUser");
        EXPECT_EQ(queries.size(), k.userQueries);
        for (const auto& q : queries) EXPECT_EQ(q.target, std::string("/QueryUser?guid=") + StoredGuid);
    }
}

TEST_F(WebLogService, BaseUrlFileMovesTheClientOnlyToAnHttpsAddress)
{
    // Only an https answer moves the client: the trailing "\r\n" is trimmed and QueryUser goes
    // under /v2, while an http address, no address, or a file failing three times leaves it at the
    // root.
    const struct {
        const char* what;
        RouteScenario file;
        const char* userQueryPath;
        size_t fileRequests;
    } cases[] = {
        {"https address with a line break", answering(200, "{base}/v2\r\n"), "/v2/QueryUser", 1},
        {"plain http address", answering(200, "http://127.0.0.1:1/v2"), "/QueryUser", 1},
        {"no address at all", malformed(), "/QueryUser", 1},
        {"file unreachable", failing(3), "/QueryUser", 3},
    };
    // With the identity stored, GetUserInfo sends exactly one QueryUser, whose path shows where
    // the client went.
    storeIdentity(StoredGuid, "1001");
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        sim_->setRoute("softwarelog", k.file);
        sim_->clearRecords();
        auto c = client();
        char* guid = nullptr;
        char* userId = nullptr;
        c->GetUserInfo(&guid, &userId);
        EXPECT_EQ(sim_->recordsFor("softwarelog").size(), k.fileRequests);
        const auto queries = sim_->recordsFor("QueryUser");
        ASSERT_EQ(queries.size(), 1u);
        // The part before '?', so "/v2/QueryUser?guid=..." compares as "/v2/QueryUser".
        EXPECT_EQ(queries[0].target.substr(0, queries[0].target.find('?')), k.userQueryPath);
    }
}

}  // namespace
