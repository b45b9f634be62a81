#pragma once
// Per-connection bandwidth cap of the test HTTP server. Tokens accrue continuously with nanosecond
// resolution and the burst is a few milliseconds' worth, so long transfers hold the rate closely.
#include <chrono>
#include <cstddef>
#include <cstdint>

namespace testsupport {

class HttpTokenBucket {
public:
    using Clock = std::chrono::steady_clock;

    // 0 = unlimited. Changing the rate starts the bucket afresh.
    void setRate(std::uint64_t bytesPerSecond);
    std::uint64_t rate() const { return rate_; }

    // Bytes that may be sent now (at most want, never 0 for want > 0 when unlimited), or 0 with wait set
    // to how long until the next piece may go.
    std::size_t take(std::size_t want, std::chrono::nanoseconds& wait);
    std::size_t take(std::size_t want, std::chrono::nanoseconds& wait, Clock::time_point now);

private:
    std::uint64_t rate_ = 0;
    double tokens_ = 0;
    double piece_ = 0;     // bytes sent at once
    double capacity_ = 0;  // largest burst
    Clock::time_point last_{};
};

}  // namespace testsupport
