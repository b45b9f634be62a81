// Fresh reporters for tests, beside the process-wide one, and a look at whether a stopped reporter's
// sender has let go of everything. The product defines no such class.
#pragma once

#include <chrono>
#include <memory>

#include "src/CEventReporter.h"

class CEventReporterTestAccess {
public:
    struct Deleter {
        void operator()(CEventReporter* reporter) const { CEventReporterTestAccess::destroy(reporter); }
    };
    using Ptr = std::unique_ptr<CEventReporter, Deleter>;

    // Takes its client from CreateExportObj, like the process-wide one.
    static Ptr make() { return Ptr(new CEventReporter()); }
    // How long the stop at exit waits for the sender before it lets it finish alone.
    static void setShutdownBound(CEventReporter& reporter, std::chrono::milliseconds bound)
    {
        reporter.shutdownBound_ = bound;
    }
    // The stop at exit, without freeing the reporter (a thread may still be inside it).
    static void stop(CEventReporter& reporter) { reporter.shutdown(); }
    // Expires once the reporter is gone and its sender has ended (and freed the client).
    static std::weak_ptr<void> lifetime(CEventReporter& reporter) { return reporter.state_; }

private:
    static void destroy(CEventReporter* reporter) { delete reporter; }
};
