// Every run of the platform tests gets a fresh root of its own; the helper programs it starts
// inherit it.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

class TestRootEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "korvane-root-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        ASSERT_EQ(setenv("KORVANE_ROOT", folder_.c_str(), 1), 0);
    }

    void TearDown() override
    {
        // remove_all removes links without following them (drive Z: is a link to /).
        std::error_code ignored;
        if (!folder_.empty() && std::getenv("KORVANE_KEEP_TEST_ROOT") == nullptr) {
            std::filesystem::remove_all(folder_, ignored);
        }
    }

private:
    std::string folder_;
};

const ::testing::Environment* const registered = ::testing::AddGlobalTestEnvironment(new TestRootEnvironment);

}  // namespace

// glibc keeps the converter of a ",ccs=" stream after fclose (a plain C program shows the same).
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:__gconv_lookup_cache\n";
}
#endif
