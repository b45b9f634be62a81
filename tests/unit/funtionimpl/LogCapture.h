// Collects what the run log receives while it lives: every logger writes only its message
// to a file of this test binary, and text() gives what was written since construction.
#pragma once

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <easylogging++.h>

namespace fitest {

class LogCapture {
public:
    explicit LogCapture(const std::string& hostFile) : file_(hostFile)
    {
        el::Configurations conf;
        conf.setToDefault();
        conf.setGlobally(el::ConfigurationType::Format, "%msg");
        conf.setGlobally(el::ConfigurationType::Filename, file_);
        conf.setGlobally(el::ConfigurationType::ToFile, "true");
        conf.setGlobally(el::ConfigurationType::ToStandardOutput, "false");
        el::Loggers::setDefaultConfigurations(conf, true);
        start_ = read().size();
    }
    ~LogCapture()
    {
        el::Configurations conf;
        conf.setToDefault();
        conf.setGlobally(el::ConfigurationType::ToFile, "false");
        el::Loggers::setDefaultConfigurations(conf, true);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Lines end in "\n" here whatever the file has (the Windows build writes the log in text mode).
    std::string text() const
    {
        std::string lines = read().substr(start_);
        for (size_t at = lines.find("\r\n"); at != std::string::npos; at = lines.find("\r\n", at)) lines.erase(at, 1);
        return lines;
    }

private:
    std::string read() const
    {
        el::Loggers::flushAll();
        std::ifstream in(file_, std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        return all.str();
    }
    std::string file_;
    size_t start_ = 0;
};

}  // namespace fitest
