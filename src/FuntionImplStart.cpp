// The product start, apart from the other helpers because its failure goes to the event reporter.
#include "src/FuntionImpl.h"

#include <cstdio>
#include <memory>
#include <vector>

#include <easylogging++.h>

#include "src/CEventReporter.h"
#include "platform/process.h"

int FuntionImpl::StartTargetMainExe(std::wstring command)
{
    platform::StartRequest request;
    // The callers quote the program path; naming the program as well leaves the system no
    // guessing at unquoted spaces.
    const std::vector<std::wstring> words = platform::splitCommandLine(command);
    if (!words.empty()) {
        request.applicationName = words.front();
    }
    request.commandLine = command;
    // From just after the opening quote up to and including the last backslash; without a
    // backslash the program inherits the setup's folder.
    const size_t lastBackslash = command.rfind(L'\\');
    if (lastBackslash != std::wstring::npos && lastBackslash >= 1) {
        request.workingFolder = command.substr(1, lastBackslash);
    }
    request.inheritHandles = false;
    request.creationFlags = platform::CreateDefaultErrorMode;

    std::unique_ptr<platform::ProcessHandle> started;
    const platform::Win32Error error = platform::processes().start(request, &started);
    if (error == platform::err::Success) {
        return 0;
    }
    char text[64];
    std::snprintf(text, sizeof text, "CreateProcess failed (%d)", static_cast<int>(error));
    LOG(INFO) << text;
    const std::string label = std::to_string(static_cast<int>(error));
    CEventReporter::getInstance()->sendEvent("Other", "StartWindowError", label.c_str(), false);
    return -1;
}
