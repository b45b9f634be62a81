/*
 * Sends every easylogging++ logger to one file for the capture's lifetime and reads that file
 * back, skipping what it already held. The constructor notes whether the default logger wrote Info
 * to the console, and how long the file was. The destructor turns file output off and puts that
 * console setting back.
 */
#include "RunLogCapture.h"

#include <fstream>
#include <sstream>

#include <easylogging++.h>

namespace testsupport {

RunLogCapture::RunLogCapture(const std::string& hostFile) : file_(hostFile)
{
    // The console gets back what it had: a test area that silenced the run log stays silent.
    if (el::Logger* logger = el::Loggers::getLogger("default", false)) {
        console_ = logger->typedConfigurations()->toStandardOutput(el::Level::Info);
    }
    el::Configurations conf;
    conf.setToDefault();
    conf.setGlobally(el::ConfigurationType::Format, "%msg");
    conf.setGlobally(el::ConfigurationType::Filename, file_);
    conf.setGlobally(el::ConfigurationType::ToFile, "true");
    conf.setGlobally(el::ConfigurationType::ToStandardOutput, "false");
    // The second argument reconfigures loggers that already exist as well as ones made later.
    el::Loggers::setDefaultConfigurations(conf, true);
    // The file may already hold earlier text, so its length at this point becomes the start of
    // what text() returns.
    start_ = read().size();
}

RunLogCapture::~RunLogCapture()
{
    el::Configurations conf;
    conf.setToDefault();
    conf.setGlobally(el::ConfigurationType::ToFile, "false");
    conf.setGlobally(el::ConfigurationType::ToStandardOutput, console_ ? "true" : "false");
    el::Loggers::setDefaultConfigurations(conf, true);
}

std::string RunLogCapture::text() const
{
    const std::string all = read();
    std::string lines = all.size() > start_ ? all.substr(start_) : std::string();
    // Erasing only the '\r' leaves at on the '\n', so the next search starts past it; "a\r\nb\r\n"
    // becomes "a\nb\n".
    for (size_t at = lines.find("\r\n"); at != std::string::npos; at = lines.find("\r\n", at)) lines.erase(at, 1);
    return lines;
}

std::string RunLogCapture::read() const
{
    // Flushing first makes lines logged just before the call reach the file.
    el::Loggers::flushAll();
    std::ifstream in(file_, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

}  // namespace testsupport
