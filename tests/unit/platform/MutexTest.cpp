// Named mutexes: a second holder, in this process or another, sees the name taken; the name is
// free again when every holder is gone, a process that ended included.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "UniqueTag.h"
#include "PlatformTestSupport.h"
#include "platform/kernel.h"
#include "platform/process.h"

using namespace platform;

namespace {

std::wstring uniqueName(const wchar_t* base)
{
    return std::wstring(base) + testsupport::uniqueTag();
}

std::unique_ptr<NamedMutexHandle> take(const std::wstring& name, bool* existed)
{
    Win32Error error = 1;
    auto handle = kernelObjects().createMutex(name, existed, &error);
    EXPECT_EQ(error, err::Success);
    return handle;
}

TEST(NamedMutex, TakenWhileAnyHandleLives)
{
    const std::wstring name = uniqueName(L"ZOQ_Downloader_");
    bool existed = true;
    auto first = take(name, &existed);
    ASSERT_TRUE(first);
    EXPECT_FALSE(existed);
    auto second = take(name, &existed);
    ASSERT_TRUE(second);
    EXPECT_TRUE(existed);
    first.reset();
    auto third = take(name, &existed);
    EXPECT_TRUE(existed);  // the second handle still holds it
    second.reset();
    third.reset();
    auto fourth = take(name, &existed);
    EXPECT_FALSE(existed);
    // Another name is another mutex; any character but a backslash may be in a name.
    auto other = take(name + L"/x:*?<>\x4e2d", &existed);
    ASSERT_TRUE(other);
    EXPECT_FALSE(existed);
    auto local = take(L"Local\\" + name, &existed);
    EXPECT_TRUE(existed);  // the session's own namespace
    Win32Error error = 0;
    EXPECT_FALSE(kernelObjects().createMutex(L"No\\Such\\Path", &existed, &error));
    EXPECT_EQ(error, err::PathNotFound);
}

TEST(NamedMutex, SeenAcrossProcesses)
{
    const std::wstring name = uniqueName(L"Global\\KorvaneTestMutex");
    const std::wstring folder = platformtest::freshFolder();

    // Held here: the child sees it taken.
    bool existed = true;
    auto mine = take(name, &existed);
    ASSERT_TRUE(mine);
    EXPECT_FALSE(existed);
    StartRequest request;
    request.commandLine = quoteArgument(platformtest::helperPath()) + L" mutex " + quoteArgument(name) + L" " +
                          quoteArgument(folder + L"ready1") + L" " + quoteArgument(folder + L"release1");
    std::unique_ptr<ProcessHandle> child;
    ASSERT_EQ(processes().start(request, &child), err::Success);
    ASSERT_EQ(platformtest::waitForText(folder + L"ready1"), "1");
    ASSERT_TRUE(platformtest::writeFile(folder + L"release1", ""));
    ASSERT_EQ(child->wait(60000), WaitResult::Exited);
    mine.reset();

    // Held by the child: taken here until the child has ended.
    request.commandLine = quoteArgument(platformtest::helperPath()) + L" mutex " + quoteArgument(name) + L" " +
                          quoteArgument(folder + L"ready2") + L" " + quoteArgument(folder + L"release2");
    ASSERT_EQ(processes().start(request, &child), err::Success);
    ASSERT_EQ(platformtest::waitForText(folder + L"ready2"), "0");
    auto probe = take(name, &existed);
    EXPECT_TRUE(existed);
    probe.reset();
    ASSERT_TRUE(platformtest::writeFile(folder + L"release2", ""));
    ASSERT_EQ(child->wait(60000), WaitResult::Exited);
    probe = take(name, &existed);
    EXPECT_FALSE(existed);
}

}  // namespace
