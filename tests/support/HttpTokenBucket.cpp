/*
 * Paces one connection's body bytes. setRate sizes a piece and a burst from the rate; take refills
 * tokens by the time elapsed and grants at most one piece, or says how long to wait.
 */
#include "HttpTokenBucket.h"

#include <algorithm>
#include <cmath>

namespace testsupport {

void HttpTokenBucket::setRate(std::uint64_t bytesPerSecond)
{
    // sendBody calls setRate before every body, so an unchanged rate keeps the tokens across
    // answers on one connection.
    if (bytesPerSecond == rate_) return;
    rate_ = bytesPerSecond;
    // About 5 ms per piece: small enough for an even flow, large enough to keep system calls few.
    piece_ = std::floor(std::clamp(static_cast<double>(rate_) / 200.0, 1.0, 64.0 * 1024.0));
    // Example: 100000 B/s gives a 500-byte piece, a burst of 1000 and 500 tokens at start; 1 B/s
    // gives 1-byte pieces, and 100 MB/s is held to 65536.
    capacity_ = piece_ * 2;
    tokens_ = piece_;
    last_ = Clock::now();
}

std::size_t HttpTokenBucket::take(std::size_t want, std::chrono::nanoseconds& wait)
{
    return take(want, wait, Clock::now());
}

std::size_t HttpTokenBucket::take(std::size_t want, std::chrono::nanoseconds& wait, Clock::time_point now)
{
    wait = std::chrono::nanoseconds(0);
    if (rate_ == 0 || want == 0) return want;
    const double elapsed = std::chrono::duration<double>(now - last_).count();
    last_ = now;
    tokens_ = std::min(capacity_, tokens_ + elapsed * static_cast<double>(rate_));
    const double need = std::min(static_cast<double>(want), piece_);
    if (tokens_ >= need) {
        tokens_ -= need;
        return static_cast<std::size_t>(need);
    }
    // Example: at 100000 B/s with 200 tokens and a 500-byte piece, the wait is 300/100000 s,
    // returned as 3000000 ns.
    const double seconds = (need - tokens_) / static_cast<double>(rate_);
    wait = std::chrono::nanoseconds(static_cast<std::int64_t>(std::ceil(seconds * 1e9)));
    return 0;
}

}  // namespace testsupport
