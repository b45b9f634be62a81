/*
 * Sets up the shared pieces the descriptor tests build on: the main layout from the linked skin
 * archive, a simulator-backed service, the set-up's load order, and access to the trace file. The
 * lock and private root are namespace-scope objects, so they exist before any test runs.
 * DescriptorService sends new service clients to the simulator only while its endpoints object
 * lives. LoadAsTheSetUpDoes tries the network before the embedded file.
 */
#include "DescriptorTestWorld.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "MachineIdentityLock.h"
#include "PrivateRoot.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "uikit/DialogBuilder.h"
#include "uikit/ResourceRegistry.h"

namespace desctest {
namespace {

// Windows has no private root: the trace file lies in the one temporary folder and the client's
// identity in the machine's registry. One process of this area, or of the others that use the
// identity, at a time.
testsupport::MachineIdentityLock traceLock;

testsupport::PrivateRoot privateRoot{"korvane-descriptor-"};

constexpr int AttemptsBeforeTheEmbeddedFile = 3;

}  // namespace

MainLayout::MainLayout()
{
    std::shared_ptr<const uikit::Archive> archive =
        uikit::ResourceRegistry::OpenArchive(uikit::ResourceRegistry::ZipResourceType, 138);
    // With no archive, built_ stays false and tests can check built().
    if (!archive) return;
    uikit::DialogBuilder builder;
    std::unique_ptr<uikit::Control> root = builder.Create(L"InstallMainWnd.xml", archive.get(), nullptr, &manager_);
    built_ = root && manager_.AttachDialog(std::move(root));
}

DescriptorService::DescriptorService() : simulator_(new simulator::MakerSimulator())
{
    started_ = simulator_->start();
    // Endpoints are made only after a successful start, so they never point at a simulator that
    // isn't running.
    if (started_) endpoints_.reset(new simulator::ScopedServiceEndpoints(simulator::endpointsOf(*simulator_)));
}

DescriptorService::~DescriptorService()
{
    // The endpoints are released before the simulator stops.
    endpoints_.reset();
    simulator_->stop();
}

void DescriptorService::answer(const std::string& reply)
{
    // Each call sets up a new scenario with only its own field filled, so a body and a failure
    // count are never sent in one call.
    simulator::RouteScenario scenario;
    scenario.hasBody = true;
    scenario.body = reply;
    simulator_->setRoute("QueryDownloader", scenario);
}

void DescriptorService::failFirst(int requests)
{
    simulator::RouteScenario scenario;
    scenario.failFirst = requests;
    simulator_->setRoute("QueryDownloader", scenario);
}

void LoadAsTheSetUpDoes(CConfigure& descriptor, uikit::PaintManager* manager)
{
    // The loop stops once loaded: success on the second attempt means two queries and no file.
    for (int attempt = 0; attempt < AttemptsBeforeTheEmbeddedFile && descriptor.loadState != CConfigure::Loaded;
         ++attempt) {
        descriptor.GetDownloaderInfo();
        descriptor.LoadFromXml();
    }
    if (descriptor.loadState != CConfigure::Loaded) descriptor.LoadFromFile(manager);
}

std::string TraceHostPath()
{
    return platform::fileSystem().hostPath(platform::knownFolders().temp() + L"VK_GetDownloaderInfo.log");
}

std::vector<std::string> TraceLines()
{
    std::ifstream in(TraceHostPath(), std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    const std::string text = all.str();
    std::vector<std::string> lines;
    size_t start = 0;
    // Only CRLF ends a line. A missing file gives no lines.
    for (size_t end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    // A tail with no CRLF is kept with a prefix so tests can see it.
    if (start < text.size()) lines.push_back("unterminated: " + text.substr(start));
    return lines;
}

void ClearTrace()
{
    std::remove(TraceHostPath().c_str());
}

std::wstring Wide(const std::string& ascii)
{
    // Widens byte by byte, so only ASCII comes through unchanged.
    return std::wstring(ascii.begin(), ascii.end());
}

std::string Utf16Narrow(const std::wstring& text)
{
    return platform::wideToMultiByte(text, platform::CodePageUtf8);
}

}  // namespace desctest
