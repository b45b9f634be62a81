#include "InstallThreadWorld.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "TestCa.h"
#include "TestPe.h"
#include "TestSigner.h"
#include "app/CConfigure.h"
#include "app/InstallRunLink.h"
#include "app/InstallUIMainWnd.h"
#include "app/MessageBoxWnd.h"
#include "platform/files.h"
#include "platform/trust.h"
#include "src/BrandProfile.h"
#include "src/FuntionImpl.h"
#include "src/MD5.h"
#include "uikit/HeadlessWindow.h"
#include "uikit/MessageQueue.h"
#include "uikit/TabLayout.h"

namespace installtest {

namespace {

constexpr unsigned FastSpeed = 100;
// The stand-in's waits: the installer's one-second polls pass in moments.
constexpr unsigned long StandInWaitMs = 5;
// Upper bound on one run's wall time; once it passes, run records a failure and stops pumping,
// though get() still blocks until the thread returns.
constexpr std::chrono::minutes RunBound{3};
constexpr const wchar_t* ScriptPath = L"C:\\standin\\installer.sh";
constexpr const wchar_t* InstallerName = L"KorvaneSetup";

// Forwards id and exit code unchanged but caps each wait at StandInWaitMs: wait(1000) becomes
// wait(5), while wait(2) stays wait(2). It holds only a reference, so the real handle must outlive
// it; start keeps that handle in running_.
class FastWaitHandle : public platform::ProcessHandle {
public:
    explicit FastWaitHandle(platform::ProcessHandle& real) : real_(real) {}
    unsigned long id() const override { return real_.id(); }
    platform::WaitResult wait(unsigned long timeoutMs) override
    {
        return real_.wait(timeoutMs < StandInWaitMs ? timeoutMs : StandInWaitMs);
    }
    bool exitCode(unsigned long* code) override { return real_.exitCode(code); }

private:
    platform::ProcessHandle& real_;
};

// The script first writes the KORVANE_COMMAND_LINE environment variable into recordFile, so a test
// can read what the installer was given. It then sleeps for NeverEnds and otherwise exits with 7
// for ExitsWith7 or 0.
std::string scriptFor(Installer behaviour, const std::string& recordFile)
{
    std::string body = "#!/bin/sh\nprintf '%s' \"$KORVANE_COMMAND_LINE\" > '" + recordFile + "'\n";
    // Its own output goes nowhere: a test runner waits for every holder of the test's output.
    if (behaviour == Installer::NeverEnds) body += "exec sleep 600 </dev/null >/dev/null 2>&1\n";
    body += behaviour == Installer::ExitsWith7 ? "exit 7\n" : "exit 0\n";
    return body;
}

// Returns the sink of the first live window of the message box class, or null when none is open or
// the sink is not a MessageBoxWnd.
MessageBoxWnd* openBox(uikit::HeadlessHost& host)
{
    for (uikit::HeadlessWindow* w : host.Windows())
        if (w->ClassName() == L"MESSAGEBOX_UI_Frame" && !w->IsDestroyed())
            return dynamic_cast<MessageBoxWnd*>(&w->Sink());
    return nullptr;
}

}  // namespace

// --- the stand-ins ---

platform::Win32Error InstallerStandIn::start(const platform::StartRequest& request,
                                             std::unique_ptr<platform::ProcessHandle>* started)
{
    // The install thread calls start while the test thread may read starts(); the lock covers both
    // the recording and the real start.
    std::lock_guard<std::mutex> lock(mutex_);
    // The original request is kept, so tests see the installer path the code asked for and not the
    // script.
    starts_.push_back(request);
    platform::StartRequest standIn = request;
    // For CannotStart, a path that does not exist makes the real start fail, and its error is
    // returned as is; otherwise the script runs with every other field of the request unchanged.
    standIn.applicationName = behaviour == Installer::CannotStart ? L"C:\\standin\\missing.exe" : script;
    std::unique_ptr<platform::ProcessHandle> process;
    const platform::Win32Error error = real().start(standIn, &process);
    if (error != platform::err::Success) return error;
    *started = std::make_unique<FastWaitHandle>(*process);
    running_.push_back(std::move(process));
    return error;
}

bool InstallerStandIn::shellOpen(const std::wstring& target, const std::wstring&)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Nothing is opened; the target is only recorded and success is reported.
    opened_.push_back(target);
    return true;
}

std::vector<platform::StartRequest> InstallerStandIn::starts() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return starts_;
}

// running_ is left alone because wrappers handed out earlier may still refer to its handles.
void InstallerStandIn::clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    starts_.clear();
    opened_.clear();
}

std::vector<std::wstring> InstallerStandIn::opened() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return opened_;
}

unsigned FastClock::speed()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return speed_;
}

uint64_t FastClock::tickCount()
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto spent =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - anchor_).count();
    // base_ plus the real milliseconds since anchor_, multiplied by speed_. For example, with
    // base_ 1000000 and speed 100, 30 real milliseconds read as 1003000.
    return base_ + static_cast<uint64_t>(spent) * speed_;
}

void FastClock::sleep(unsigned long milliseconds)
{
    // Integer division by the speed: a one-second sleep lasts 10 ms while fast, and anything under
    // 100 ms rounds down to no sleep at all.
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds / speed()));
}

void FastClock::setFast(bool fast)
{
    // Read before taking the lock, because tickCount locks the same mutex. This reading becomes
    // the new base and the anchor moves to now, so the count carries on from where it was instead
    // of jumping by the old elapsed time times the new speed.
    const uint64_t now = tickCount();
    std::lock_guard<std::mutex> lock(mutex_);
    base_ = now;
    anchor_ = std::chrono::steady_clock::now();
    speed_ = fast ? FastSpeed : 1;
}

// --- the fixture ---

InstallRunFixture::InstallRunFixture()
{
    // A server that fails to start is reported with its error, but the fixture is still built.
    EXPECT_TRUE(server_.start()) << server_.lastError();
    installer_.script = ScriptPath;
    // The folder that receives both the script and the command-line record.
    platform::fileSystem().createDirectoryTree(L"C:\\standin");
}

InstallRunFixture::~InstallRunFixture()
{
    server_.stop();
}

void InstallRunFixture::describe(const std::string& path, const std::wstring& md5, const std::wstring& version)
{
    // Sets the descriptor as if it had been loaded from XML: downloadUrls holds the server URL for
    // path, while both download URLs keep that URL's folder and replace the file name with the
    // installer name plus .exe. The window flags and both tab layouts are then set to page 1.
    CConfigure& d = *window_->descriptor;
    const std::wstring url = FuntionImpl::MultiByteToWide(server_.url(path).c_str(), 65001);
    d.loadState = CConfigure::Loaded;
    d.loadSource = CConfigure::Xml;
    // rfind finds the last slash, so everything up to and including it is kept; a URL ending in
    // /gone.exe keeps its folder and loses gone.exe.
    d.Download_url = url.substr(0, url.rfind(L'/') + 1) + InstallerName + L".exe";
    d.Extra_download_url = d.Download_url;
    d.downloadUrls = {url};
    d.Software_version = version;
    d.Md5 = md5;
    d.Md5_extra.clear();
    window_->retried = false;
    window_->needStartFlag = 1;
    window_->closeMode = 2;
    window_->main_tablayout->SelectItem(1);
    window_->page_layout->SelectItem(1);
}

std::wstring InstallRunFixture::localPath()
{
    std::wstring folder;
    window_->GetDownloadDir(folder);
    // The tests append .xml and .db to this path for the task file and the marker.
    return folder + window_->GetLocalFileName();
}

}  // namespace installtest

// The link StartInstall would make; the window cuts it as it goes.
class InstallRunTestAccess {
public:
    // Replaces any earlier link on every call, so each run starts with a link of its own.
    static void Link(InstallUIMainWnd& window) { window.installRunLink_ = std::make_shared<InstallRunLink>(window); }
};

namespace installtest {

RunOutcome InstallRunFixture::run()
{
    // The script writes the command line here. The file is removed first so that a record from an
    // earlier run cannot be read as this run's.
    const std::string record = setuptest::hostPath(L"C:\\standin\\command-line.txt");
    std::filesystem::remove(record);
    {
        // The stream closes at the end of this block, before permissions are set and before the
        // script can be started.
        std::ofstream out(setuptest::hostPath(ScriptPath), std::ios::binary | std::ios::trunc);
        out << scriptFor(installer_.behaviour, record);
    }
    // owner_all makes the script executable for the real process layer.
    std::filesystem::permissions(setuptest::hostPath(ScriptPath), std::filesystem::perms::owner_all);

    // Clears earlier records, so only this run's starts and opens remain visible to the test.
    installer_.clear();
    RunOutcome outcome;
    InstallUIMainWnd* window = &*window_;
    InstallRunTestAccess::Link(*window);
    // The install thread runs on its own; this thread acts as the UI thread, pumping the host
    // until the future is ready.
    std::future<unsigned> done =
        std::async(std::launch::async, [window] { return InstallUIMainWnd::InstallThreadFunc(window); });
    uikit::HeadlessHost& host = window_.host();
    bool watching = false;
    // Answers one box: it records the msg_describe text, or ? when that control is absent, and
    // clicks btn_yes. When no box exists yet but a nested loop is running, it re-queues itself for
    // the next idle. The watching flag marks that a watch is already queued, so it is never queued
    // twice.
    std::function<void()> watch = [&] {
        watching = false;
        if (MessageBoxWnd* box = openBox(host)) {
            uikit::Control* text = box->GetPaintManager().FindControl(L"msg_describe");
            outcome.boxes.push_back(text != nullptr ? text->GetText() : L"?");
            host.Click(*box, L"btn_yes");
        } else if (uikit::MessageQueue::Get().LoopDepth() > 0) {
            // Inside the box's own loop before it is shown: look again.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            watching = true;
            host.WhenIdle(watch);
        }
    };
    // A box's own loop may begin in the same pass that has just run the watch and found nothing:
    // a ticker arms the watch again in whichever loop the UI thread waits, the box's included.
    std::atomic<bool> ticking{true};
    // Posts a check through InvokeAsync every 50 ms, so whichever loop is pumping runs it; the
    // posted lambda queues watch only if none is pending.
    std::thread ticker([&] {
        while (ticking.load()) {
            uikit::MessageQueue::Get().InvokeAsync([&] {
                if (watching) return;
                watching = true;
                host.WhenIdle(watch);
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    const auto deadline = std::chrono::steady_clock::now() + RunBound;
    // Polls the future every 2 ms; each pass queues watch if none is pending and runs the host
    // until it is idle.
    while (done.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "the install run did not end";
            break;
        }
        if (!watching) {
            watching = true;
            host.WhenIdle(watch);
        }
        host.RunUntilIdle();
    }
    // The ticker must stop and be joined before the locals it captures by reference go out of
    // scope.
    ticking.store(false);
    ticker.join();
    outcome.result = static_cast<int>(done.get());
    // One more pass lets work posted at the thread's end run before the page and the close mode
    // are read.
    host.RunUntilIdle();
    // Reads -1 when the tab layout no longer exists.
    outcome.page = window_->main_tablayout != nullptr ? window_->main_tablayout->GetCurSel() : -1;
    outcome.closeMode = window_->closeMode;
    return outcome;
}

std::wstring InstallRunFixture::boxText(const wchar_t* key)
{
    std::wstring text;
    // Looks the key up in the message_page section of the language texts, the same kind of text
    // run records from msg_describe.
    return FuntionImpl::GetLanguageText(text, L"message_page", key, 0);
}

// --- signed programs ---

bool writeProgram(Signature kind, const std::string& hostPath, std::string* whyNot)
{
    // The unsigned program is written beside the target first; Unsigned only renames it into
    // place, while the other kinds sign it into hostPath.
    const std::string input = hostPath + ".input";
    if (!testsupport::TestPe::write(input)) {
        *whyNot = "cannot write a test program";
        return false;
    }
    std::error_code error;
    if (kind == Signature::Unsigned) {
        std::filesystem::rename(input, hostPath, error);
        return !error;
    }
    if (!testsupport::TestSigner::available()) {
        *whyNot = "osslsigncode is not installed";
        return false;
    }
    // The CA and the trust in its root are set up once per process by the statics, so later calls
    // never add the root again, and a failed first attempt stays failed.
    static const testsupport::TestCa ca("Korvane Install Thread Test CA");
    static const bool trusted = platform::trust().addTrustedRoot(ca.rootPem());
    if (!ca.valid() || !trusted) {
        *whyNot = "no test CA";
        return false;
    }
    testsupport::TestCertificateOptions subject;
    // The subject carries the brand's expected publisher and organization; ForeignPublisher
    // replaces both with another name, so the check sees a valid signature from the wrong
    // publisher.
    std::string publisher = FuntionImpl::WideToUtf8(CurrentBrand().expectedPublisher);
    subject.organization = FuntionImpl::WideToUtf8(CurrentBrand().expectedPublisherOrganization);
    if (kind == Signature::ForeignPublisher) publisher = subject.organization = "Korvane Other Publisher";
    std::string log;
    if (!testsupport::TestSigner::sign(input, hostPath, ca.issueCodeSigning(publisher, subject), {}, &log)) {
        *whyNot = "signing failed: " + log;
        return false;
    }
    // The input is removed only after a successful signing, and any removal error is ignored.
    std::filesystem::remove(input, error);
    if (kind == Signature::Tampered) {
        // One byte of the code changes after signing: the digest no longer matches.
        std::vector<uint8_t> bytes;
        testsupport::TestPe::readBytes(hostPath, &bytes);
        bytes[0x400] ^= 0xFF;
        testsupport::TestPe::writeBytes(hostPath, bytes);
    }
    return true;
}

std::wstring md5Of(const std::string& hostPath)
{
    // Reads the whole file as binary and hashes it in a single update.
    std::ifstream in(hostPath, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    MD5 md5;
    md5.update(data.data(), data.size());
    return FuntionImpl::MultiByteToWide(md5.hexFinal().c_str(), 65001);
}

}  // namespace installtest
