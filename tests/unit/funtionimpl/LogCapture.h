// Collects what the run log receives while it lives (see RunLogCapture); the tests here hand it
// fitest::logFile().
#pragma once

#include "RunLogCapture.h"

namespace fitest {

using LogCapture = testsupport::RunLogCapture;

}  // namespace fitest
