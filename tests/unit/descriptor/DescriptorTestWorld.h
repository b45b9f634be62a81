// What the descriptor tests share: a private Windows-like root, the simulator on loopback with new
// service clients pointed at it, the main layout of the linked skin archive, and the set-up's
// order of descriptor calls.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "MakerSimulator.h"
#include "SimulatorEndpoints.h"
#include "app/CConfigure.h"
#include "uikit/PaintManager.h"

namespace desctest {

// The main window's paint manager with InstallMainWnd.xml (and so configure/configure.xml) attached.
class MainLayout {
public:
    MainLayout();
    bool built() const { return built_; }
    uikit::PaintManager* manager() { return &manager_; }

private:
    uikit::PaintManager manager_;
    bool built_ = false;
};

// A simulator whose QueryDownloader answers `reply`, and the service clients made meanwhile use it.
class DescriptorService {
public:
    DescriptorService();
    ~DescriptorService();
    bool started() const { return started_; }
    simulator::MakerSimulator& simulator() { return *simulator_; }
    void answer(const std::string& reply);
    void failFirst(int requests);

private:
    std::unique_ptr<simulator::MakerSimulator> simulator_;
    std::unique_ptr<simulator::ScopedServiceEndpoints> endpoints_;
    bool started_ = false;
};

// The set-up's order: up to three queries while not loaded, then the embedded descriptor.
void LoadAsTheSetUpDoes(CConfigure& descriptor, uikit::PaintManager* manager);

// The trace file's host path, and its lines (without their line ends); the file is removed by ClearTrace.
std::string TraceHostPath();
std::vector<std::string> TraceLines();
void ClearTrace();

std::wstring Wide(const std::string& ascii);
std::string Utf16Narrow(const std::wstring& text);  // for messages

}  // namespace desctest
