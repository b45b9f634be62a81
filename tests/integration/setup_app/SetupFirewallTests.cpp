// The firewall registration's console lines: each failing call of the firewall is named by its own
// line, and the lines that follow it are those of the caller that gave up.
#include <gtest/gtest.h>

#include <string>

#include "app/CWindowsFirewall.h"
#include "platform/firewall.h"

namespace {

using platform::FirewallStep;

// Every failing step except the two text allocations returns this value; the expected lines print
// it after "0x" as eight hex digits, "80070005".
constexpr platform::HResult Failure = static_cast<platform::HResult>(0x80070005);
// Only PathText and NameText return this value, and the expected lines print it in lowercase,
// "8007000e".
constexpr platform::HResult OutOfMemory = static_cast<platform::HResult>(0x8007000E);

// A row names a step and a call together, so a step shared by both calls (AuthorizedApplications,
// PathText) can fail in one and pass in the other.
enum class Call { Check, Addition };

// A firewall whose profile opens and whose check or addition fails at one step (or none).
class StepFirewall : public platform::Firewall {
public:
    // listed is what the check reports once all its steps pass; the default false makes the
    // registration go on to the addition.
    StepFirewall(FirewallStep failing, Call failingCall, bool listed = false)
        : failing_(failing),
          failingCall_(failingCall),
          listed_(listed)
    {}

    // The profile always opens and the firewall always reports itself enabled, so a failure can
    // only come from the steps of the check and the addition.
    platform::HResult openProfile(int*) override { return platform::hr::Ok; }
    platform::HResult firewallEnabled(bool* enabled) override
    {
        *enabled = true;
        return platform::hr::Ok;
    }
    // Walks its three steps in order and stops at the first that fails, returning that step's
    // result; for example, PathText in Check writes PathText to failedStep and returns
    // OutOfMemory.
    platform::HResult isApplicationAuthorized(const std::wstring&, bool* authorized, FirewallStep* failedStep) override
    {
        *authorized = false;
        for (FirewallStep step : {FirewallStep::AuthorizedApplications, FirewallStep::PathText, FirewallStep::Enabled})
            if (fails(Call::Check, step, failedStep)) return resultOf(step);
        *authorized = listed_;
        return platform::hr::Ok;
    }
    // Walks seven steps; at most one fails, since fails matches a single step of a single call.
    platform::HResult authorizeApplication(const std::wstring&, const std::wstring&, FirewallStep* failedStep) override
    {
        for (FirewallStep step :
             {FirewallStep::AuthorizedApplications, FirewallStep::CreateApplication, FirewallStep::PathText,
              FirewallStep::ProcessImageFileName, FirewallStep::NameText, FirewallStep::Name, FirewallStep::Add})
            if (fails(Call::Addition, step, failedStep)) return resultOf(step);
        // Counted only when all seven steps pass, so the test with an already listed program can
        // prove the addition never ran.
        ++added;
        return platform::hr::Ok;
    }

    int added = 0;

private:
    // FirewallStep::None is in neither step list, so a fake built with it fails nothing;
    // failedStep is written only on a match.
    bool fails(Call call, FirewallStep step, FirewallStep* failedStep) const
    {
        if (call != failingCall_ || step != failing_) return false;
        *failedStep = step;
        return true;
    }
    // The two text steps give OutOfMemory and every other step gives Failure, which is why the
    // SysAllocString rows expect 8007000e.
    static platform::HResult resultOf(FirewallStep step)
    {
        return step == FirewallStep::PathText || step == FirewallStep::NameText ? OutOfMemory : Failure;
    }

    FirewallStep failing_;
    Call failingCall_;
    bool listed_;
};

// AuthorizeProgram returns 0 in every row, failures included, so only the console text tells the
// rows apart: a check failure prints the step's line followed by the notEnabled line with the same
// code, and an addition failure prints the disabled line (the check passed unlisted) followed by
// the step's line.
TEST(FirewallRegistration, EachFailingCallPrintsItsOwnLine)
{
    const std::string disabled = "Authorized application C:\\setup.exe is disabled in the firewall.\n";
    const std::string notEnabled = "WindowsFirewallAppIsEnabled failed: 0x";
    struct Row {
        const char* name;
        FirewallStep failing;
        Call call;
        std::string expected;
    };
    const Row rows[] = {
        {"list of the check", FirewallStep::AuthorizedApplications, Call::Check,
         "get_AuthorizedApplications failed: 0x80070005\n" + notEnabled + "80070005\n"},
        {"path text of the check", FirewallStep::PathText, Call::Check,
         "SysAllocString failed: 0x8007000e\n" + notEnabled + "8007000e\n"},
        {"enabled flag", FirewallStep::Enabled, Call::Check,
         "get_Enabled failed: 0x80070005\n" + notEnabled + "80070005\n"},
        {"list of the addition", FirewallStep::AuthorizedApplications, Call::Addition,
         disabled + "get_AuthorizedApplications failed: 0x80070005\n"},
        {"new entry", FirewallStep::CreateApplication, Call::Addition,
         disabled + "CoCreateInstance failed: 0x80070005\n"},
        {"path text of the entry", FirewallStep::PathText, Call::Addition,
         disabled + "SysAllocString failed: 0x8007000e\n"},
        {"image file name", FirewallStep::ProcessImageFileName, Call::Addition,
         disabled + "put_ProcessImageFileName failed: 0x80070005\n"},
        {"name text", FirewallStep::NameText, Call::Addition, disabled + "SysAllocString failed: 0x8007000e\n"},
        {"name", FirewallStep::Name, Call::Addition, disabled + "put_Name failed: 0x80070005\n"},
        {"addition", FirewallStep::Add, Call::Addition, disabled + "Add failed: 0x80070005\n"},
        {"nothing fails", FirewallStep::None, Call::Addition,
         disabled + "Authorized application C:\\setup.exe is now enabled in the firewall.\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StepFirewall fake(row.failing, row.call);
        // Declared inside the loop body, so each row's fake is registered only for that row.
        platform::ScopedService<platform::Firewall> scoped(fake);
        testing::internal::CaptureStdout();
        EXPECT_EQ(CWindowsFirewall().AuthorizeProgram(L"C:\\setup.exe"), 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), row.expected);
    }
}

// A listed program passes the check as authorized, so the registration prints the "is enabled"
// line and never calls the addition.
TEST(FirewallRegistration, AnEnabledProgramIsLeftAsItIs)
{
    StepFirewall listed(FirewallStep::None, Call::Addition, true);
    platform::ScopedService<platform::Firewall> scoped(listed);
    testing::internal::CaptureStdout();
    EXPECT_EQ(CWindowsFirewall().AuthorizeProgram(L"C:\\setup.exe"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Authorized application C:\\setup.exe is enabled in the firewall.\n");
    EXPECT_EQ(listed.added, 0);
}

}  // namespace
