/*
 * Serves HTTP/1.1 and HTTPS on loopback for tests. start opens the listeners, each with its own
 * accept thread, and each accepted socket gets a thread that reads requests and records them. It
 * then plans each answer from a resource, handler, fallback or fault and writes it through an
 * HttpStream, paced by a per-connection token bucket. Test threads change resources, faults and
 * the logger, and read the records, under one mutex; resources are swapped for new objects, never
 * changed, so an answer in flight keeps its own. stop raises a flag that every wait checks, then
 * joins all threads.
 */
#include "TestHttpServer.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <list>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "HttpSocket.h"
#include "HttpStream.h"
#include "HttpTlsContext.h"
#include "HttpTokenBucket.h"

namespace testsupport {
namespace {

using namespace std::chrono_literals;

// A head that grows past this without its blank line is answered with 400.
constexpr std::size_t MaxHeadBytes = 64 * 1024;
// A declared or chunked body over 256 MiB is answered with 400.
constexpr std::uint64_t MaxRequestBody = 256ull * 1024 * 1024;
// Bodies are written in pieces of at most 256 KiB, smaller when throttled.
constexpr std::size_t BodyPiece = 256 * 1024;
constexpr auto HandshakeTimeout = 10s;
constexpr auto RequestTimeout = 30s;  // for the rest of a request once its first byte is in

// One served path. kind decides which fields count: body for Static and Redirect, filePath for
// File, size with seed and generation for Generated, handler for Handler, and status for Redirect.
struct Resource {
    enum class Kind { Static, Generated, File, Handler, Redirect };
    Kind kind = Kind::Static;
    std::string body;  // static body, or the redirect's location
    std::string contentType;
    std::string filePath;
    // Body length of a Generated resource; Static and File resources take theirs from the body or
    // from the file at request time.
    std::uint64_t size = 0;
    std::uint64_t seed = 0;
    // Raised by bumpGeneration; seed plus generation is the content's version, passed to its
    // bytes, its ETag and its Last-Modified.
    std::uint64_t generation = 0;
    HttpHandler handler;
    int status = 302;
    HttpHeaders extraHeaders;
    HttpValidators validators;
    // Requests answered so far, shared by every generation: they pick the node of a farm.
    std::shared_ptr<std::atomic<std::uint64_t>> answered = std::make_shared<std::atomic<std::uint64_t>>(0);
};

// The version names of content as one node gives them: both change with the generation, and each
// node of a farm has its own.
std::string entityTag(const Resource& r, int node)
{
    // Example: seed 7, generation 1 and node 2 give "v8-2" in quotes, or W/"v8-2" when weak; node
    // 0 adds no suffix.
    std::string tag = "\"v" + std::to_string(r.seed + r.generation);
    if (node > 0) tag += "-" + std::to_string(node);
    tag += "\"";
    return r.validators.entityTag == HttpValidators::EntityTag::Weak ? "W/" + tag : tag;
}

std::string lastModifiedDate(const Resource& r, int node)
{
    // Seconds into one Monday, so the weekday stays right; a node's deploy time is hours off.
    const std::uint64_t v = (r.seed + r.generation + 3600u * static_cast<unsigned>(node)) % 86400;
    // Example: seed 7, generation 0 and node 1 give v = 3607, written as 01:00:07.
    char text[64];
    std::snprintf(text, sizeof text, "Mon, 01 Jan 2024 %02u:%02u:%02u GMT", static_cast<unsigned>(v / 3600),
                  static_cast<unsigned>(v / 60 % 60), static_cast<unsigned>(v % 60));
    return text;
}

// A missing If-Range holds; one that names no version of this content, as this node names it,
// does not. Only a strong tag can match.
bool ifRangeHolds(const HttpRequest& request, const Resource& r, int node)
{
    // When If-Range fails, contentPlan ignores the Range header and sends the whole content with
    // 200.
    if (!hasHeader(request.headers, "If-Range")) return true;
    const std::string named = request.header("If-Range");
    return (r.validators.entityTag == HttpValidators::EntityTag::Strong && named == entityTag(r, node)) ||
           (r.validators.lastModified && named == lastModifiedDate(r, node));
}

struct FaultEntry {
    HttpFault fault;
    // Requests to the path since setFault, counted whether the fault still applies or not.
    std::uint64_t seen = 0;
};

std::string htmlPage(int status)
{
    // Every error answer uses this page, whose title and heading are the status and its reason
    // phrase.
    const std::string title = std::to_string(status) + " " + httpReasonPhrase(status);
    return "<html><head><title>" + title + "</title></head><body><h1>" + title + "</h1></body></html>\n";
}

std::string lowerCase(std::string s)
{
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool containsToken(const std::string& value, const char* token)
{
    // Matches a substring of the lower-cased value, so "Keep-Alive" and "keep-alive, Upgrade" both
    // hold "keep-alive".
    return lowerCase(value).find(token) != std::string::npos;
}

// What one answer is: header lines and where the body bytes come from.
struct Plan {
    int status = 200;
    HttpHeaders headers;
    std::shared_ptr<const Resource> source;  // content resource, or null: the body is `body`
    std::string body;
    std::uint64_t offset = 0;  // of the first body byte within the resource
    // Also the Content-Length of a HEAD answer, whose body is not sent.
    std::uint64_t length = 0;  // body bytes of a GET
    // A handler's closeConnection sets it first; finishAnswer adds the client's wish and the
    // faults that cut or unmark the body.
    bool close = false;
};

// Reads body bytes of a plan piece by piece.
class BodyReader {
public:
    // The file is opened once per body; each read seeks to its own position.
    explicit BodyReader(const Plan& plan) : plan_(plan)
    {
        if (plan.source && plan.source->kind == Resource::Kind::File)
            file_.open(std::filesystem::u8path(plan.source->filePath), std::ios::binary);
    }

    // position counts from the first body byte and offset turns it into a place in the resource;
    // callers keep position plus count within the plan's length.
    bool read(std::uint64_t position, char* out, std::size_t count)
    {
        const Resource* r = plan_.source.get();
        if (!r) {
            std::memcpy(out, plan_.body.data() + position, count);
            return true;
        }
        const std::uint64_t at = plan_.offset + position;
        switch (r->kind) {
        case Resource::Kind::Static: std::memcpy(out, r->body.data() + at, count); return true;
        // fillGenerated is given the version and the absolute offset, so a range piece asks for
        // the same offsets a full body would.
        case Resource::Kind::Generated: fillGenerated(r->seed + r->generation, at, out, count); return true;
        case Resource::Kind::File:
            file_.seekg(static_cast<std::streamoff>(at));
            file_.read(out, static_cast<std::streamsize>(count));
            // A file that shrank since the plan was made gives a short read, and the answer ends.
            return static_cast<std::size_t>(file_.gcount()) == count;
        default: return false;
        }
    }

private:
    // A reference, so the plan must outlive the reader, as it does in sendBody.
    const Plan& plan_;
    std::ifstream file_;
};

// Closed also covers a time-out and the server's stop; only Bad gets a 400 answer.
enum class ReadResult { Ok, Closed, Bad };

}  // namespace

struct TestHttpServer::Impl {
    // The thread's lambda holds its own copy of done and sets it as its last step; the reaper
    // joins the thread only after that.
    struct Connection {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };

    // Guards resources, fallback, faults, records, the logger, running, lastError and the progress
    // fields of records; both condition variables wait on it.
    mutable std::mutex mutex;
    mutable std::condition_variable stopSignal;
    mutable std::condition_variable recordSignal;
    // Wait loops read it without the lock; stopAll sets it under the lock so no condition-variable
    // waiter misses the change.
    std::atomic<bool> stopping{false};
    bool running = false;
    std::string lastError;
    Options options;

    // Values are shared and never changed in place; writers put a new object in the map.
    std::map<std::string, std::shared_ptr<const Resource>> resources;
    HttpHandler fallback;
    std::map<std::string, FaultEntry> faults;
    std::vector<std::shared_ptr<HttpRecord>> records;
    std::function<void(const HttpRecord&)> logger;

    std::unique_ptr<HttpSocket::Library> library;
    HttpTlsContext tls;
    HttpSocket plainListener;
    HttpSocket tlsListener;
    std::atomic<std::uint16_t> plainPort{0};
    std::atomic<std::uint16_t> securePort{0};
    std::vector<std::thread> acceptors;

    // Guards only connections; the accept threads and stopAll take it.
    std::mutex connectionMutex;
    std::list<Connection> connections;
    // Total connections ever accepted; open counts those whose thread has not yet ended.
    std::atomic<std::uint64_t> accepted{0};
    std::atomic<std::size_t> open{0};

    void put(const std::string& path, std::shared_ptr<Resource> resource)
    {
        std::lock_guard<std::mutex> lock(mutex);
        // A replaced resource stays alive for any answer that already holds it.
        resources[path] = std::move(resource);
    }

    bool sleepUnlessStopped(std::chrono::milliseconds duration) const
    {
        std::unique_lock<std::mutex> lock(mutex);
        // A negative duration, as HttpStream::NoTimeout, waits for stop alone. The result is true
        // when the full time passed, false when stop came first.
        if (duration.count() < 0) {
            stopSignal.wait(lock, [&] { return stopping.load(); });
            return false;
        }
        return !stopSignal.wait_for(lock, duration, [&] { return stopping.load(); });
    }

    // Unlike the millisecond form, a negative duration here does not wait at all; the token
    // bucket's waits are never negative.
    bool sleepUnlessStopped(std::chrono::nanoseconds duration) const
    {
        std::unique_lock<std::mutex> lock(mutex);
        return !stopSignal.wait_for(lock, duration, [&] { return stopping.load(); });
    }

    // ---- accepting ----

    void acceptLoop(HttpSocket& listener, bool secure)
    {
        while (!stopping.load()) {
            // The 50 ms poll lets the loop see stopping within about that time.
            if (listener.waitReadable(50) != HttpSocket::Wait::Ready) continue;
            HttpSocket socket = listener.accept();
            if (!socket.valid()) {
                sleepUnlessStopped(std::chrono::milliseconds(10));  // e.g. out of descriptors: no busy loop
                continue;
            }
            // Both listeners share the counter, so every connection gets a distinct id starting at
            // 1.
            const std::uint64_t id = ++accepted;
            std::lock_guard<std::mutex> lock(connectionMutex);
            // Finished threads are joined at the next accept rather than piling up in the list.
            reapFinished();
            auto done = std::make_shared<std::atomic<bool>>(false);
            try {
                // open is raised before the thread exists, so the thread's decrement can never
                // come first.
                ++open;
                // mutable lets the lambda move its socket into serve; done is set last, so a
                // joined thread has nothing left to do.
                std::thread thread([this, s = std::move(socket), secure, id, done]() mutable {
                    serve(std::move(s), secure, id);
                    --open;
                    done->store(true);
                });
                connections.push_back(Connection{std::move(thread), done});
            } catch (const std::system_error&) {
                --open;  // the socket closes with the lambda that owned it
            }
        }
    }

    // Joins connection threads that have ended; called with connectionMutex held.
    void reapFinished()
    {
        // These joins are short, because setting done is the last thing a thread does.
        for (auto it = connections.begin(); it != connections.end();) {
            if (it->done->load()) {
                it->thread.join();
                it = connections.erase(it);
            } else {
                ++it;
            }
        }
    }

    // ---- one connection ----

    void serve(HttpSocket socket, bool secure, std::uint64_t id)
    {
        // The stream watches stopping, so its reads fail once stop begins and the loop below ends.
        HttpStream stream(std::move(socket), secure ? tls.get() : nullptr, stopping);
        // Waits up to 10 s for the handshake; a failed one ends the connection with no answer.
        if (!stream.handshake(HandshakeTimeout)) {
            stream.close();
            return;
        }
        // Holds pipelined bytes that arrived with one request until the next.
        std::string pending;  // bytes read past the current request
        // One bucket per connection, so a throttled rate holds across answers on the same
        // connection.
        HttpTokenBucket bucket;
        while (!stopping.load()) {
            HttpRequest request;
            const ReadResult r = readRequest(stream, pending, request);
            if (r == ReadResult::Closed) break;
            // A malformed request gets 400 and the connection ends, because where the next request
            // starts is unknown.
            if (r == ReadResult::Bad) {
                const std::string page = htmlPage(400);
                const std::string text = "HTTP/1.1 400 Bad Request\r\nContent-Type: text/html\r\nContent-Length: " +
                                         std::to_string(page.size()) + "\r\nConnection: close\r\n\r\n" + page;
                stream.writeAll(text.data(), text.size());
                break;
            }
            request.connectionId = id;
            request.tls = secure;
            // Known only after the handshake, and copied onto each request for its record.
            request.tlsResumed = stream.resumedSession();
            if (!answer(stream, request, bucket)) break;
        }
        stream.close();
    }

    // Reads until buffer holds at least `size` bytes.
    bool fill(HttpStream& stream, std::string& buffer, std::size_t size, std::chrono::milliseconds timeout)
    {
        // A read may bring more than size bytes; the surplus stays in buffer.
        char chunk[16 * 1024];
        while (buffer.size() < size) {
            const long n = stream.read(chunk, sizeof chunk, timeout);
            // 0 (peer closed), Timeout and Failed all end the fill.
            if (n <= 0) return false;
            buffer.append(chunk, static_cast<std::size_t>(n));
        }
        return true;
    }

    // Reads a CRLF-terminated line from the front of buffer.
    bool takeLine(HttpStream& stream, std::string& buffer, std::string& line)
    {
        std::size_t end;
        while ((end = buffer.find("\r\n")) == std::string::npos) {
            // Asking for one byte more than is held makes each pass wait for new data; a line that
            // outgrows MaxHeadBytes fails.
            if (buffer.size() > MaxHeadBytes || !fill(stream, buffer, buffer.size() + 1, RequestTimeout)) return false;
        }
        line = buffer.substr(0, end);
        buffer.erase(0, end + 2);
        return true;
    }

    ReadResult readRequest(HttpStream& stream, std::string& buffer, HttpRequest& request)
    {
        std::size_t headEnd;
        bool first = true;
        // Example: for "GET / HTTP/1.1\r\nHost: a\r\n\r\n", headEnd is the index of the final CRLF
        // pair, and erasing headEnd + 4 leaves whatever came after.
        while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
            if (buffer.size() > MaxHeadBytes) return ReadResult::Bad;
            // The idle limit applies while nothing of the next request has come.
            const auto timeout =
                buffer.empty() && first ? options.keepAliveIdle : std::chrono::milliseconds(RequestTimeout);
            // A time-out or close while waiting, even partway through a head, ends the connection
            // without an answer.
            if (!fill(stream, buffer, buffer.size() + 1, timeout)) return ReadResult::Closed;
            first = false;
        }
        if (!parseHttpRequestHead(buffer.substr(0, headEnd), request)) return ReadResult::Bad;
        buffer.erase(0, headEnd + 4);

        // chunked takes precedence over Content-Length.
        if (containsToken(request.header("Transfer-Encoding"), "chunked"))
            return readChunkedBody(stream, buffer, request);
        const std::string lengthText = request.header("Content-Length");
        if (lengthText.empty()) return ReadResult::Ok;
        std::uint64_t length = 0;
        // Example: "12" gives 12, while "1 2" or "-1" is Bad; checking before each step keeps
        // length*10+9 far below the 64-bit limit.
        for (char c : lengthText) {
            if (c < '0' || c > '9' || length > MaxRequestBody) return ReadResult::Bad;
            length = length * 10 + static_cast<std::uint64_t>(c - '0');
        }
        if (length > MaxRequestBody) return ReadResult::Bad;
        // 100 Continue goes out only when the body is not already fully buffered.
        if (length > buffer.size() && containsToken(request.header("Expect"), "100-continue")) {
            static const char Continue[] = "HTTP/1.1 100 Continue\r\n\r\n";
            if (!stream.writeAll(Continue, sizeof Continue - 1)) return ReadResult::Closed;
        }
        if (!fill(stream, buffer, static_cast<std::size_t>(length), RequestTimeout)) return ReadResult::Closed;
        request.body = buffer.substr(0, static_cast<std::size_t>(length));
        // Bytes after the body stay for the next request.
        buffer.erase(0, static_cast<std::size_t>(length));
        return ReadResult::Ok;
    }

    ReadResult readChunkedBody(HttpStream& stream, std::string& buffer, HttpRequest& request)
    {
        for (;;) {
            std::string line;
            if (!takeLine(stream, buffer, line)) return ReadResult::Closed;
            char* end = nullptr;
            // strtoull stops at the first non-hex character, so "1a;ext" gives 26 and the
            // extension is dropped.
            const unsigned long long size = std::strtoull(line.c_str(), &end, 16);
            // The running total of all chunks, not each chunk alone, is held to MaxRequestBody.
            if (end == line.c_str() || request.body.size() + size > MaxRequestBody) return ReadResult::Bad;
            if (size == 0) {
                // Reads and drops trailer lines up to the blank line.
                while (takeLine(stream, buffer, line) && !line.empty()) {}
                return ReadResult::Ok;
            }
            // size + 2 covers the chunk and the CRLF that ends it, which is erased along with it.
            if (!fill(stream, buffer, static_cast<std::size_t>(size) + 2, RequestTimeout)) return ReadResult::Closed;
            request.body.append(buffer, 0, static_cast<std::size_t>(size));
            buffer.erase(0, static_cast<std::size_t>(size) + 2);
        }
    }

    // Made before the answer and shared, so setRecord can update status and progress while tests
    // copy the record.
    std::shared_ptr<HttpRecord> record(const HttpRequest& request, bool faulted)
    {
        auto r = std::make_shared<HttpRecord>();
        r->faulted = faulted;
        r->method = request.method;
        r->target = request.target;
        r->path = request.path;
        r->query = request.query;
        r->headers = request.headers;
        r->body = request.body;
        r->hasRange = hasHeader(request.headers, "Range");
        r->range = request.header("Range");
        r->connectionId = request.connectionId;
        r->tls = request.tls;
        r->tlsResumed = request.tlsResumed;
        r->time = std::chrono::steady_clock::now();
        {
            std::lock_guard<std::mutex> lock(mutex);
            records.push_back(r);
        }
        // Wakes waitForRequests after the lock has been released.
        recordSignal.notify_all();
        return r;
    }

    // Answers one request; false when the connection must end.
    bool answer(HttpStream& stream, const HttpRequest& request, HttpTokenBucket& bucket)
    {
        std::shared_ptr<const Resource> resource;
        HttpHandler fallbackHandler;
        HttpFault fault;
        bool faulted = false;
        {
            std::lock_guard<std::mutex> lock(mutex);
            // The fallback is used only for a path with no resource at all.
            auto r = resources.find(request.path);
            if (r != resources.end())
                resource = r->second;
            else
                fallbackHandler = fallback;
            auto f = faults.find(request.path);
            if (f != faults.end()) {
                ++f->second.seen;
                const int k = f->second.fault.onlyFirstRequests;
                // Example: onlyFirstRequests 2 faults the first two requests to the path and
                // answers the third normally; 0 or less faults every one.
                if (k <= 0 || f->second.seen <= static_cast<std::uint64_t>(k)) {
                    fault = f->second.fault;
                    faulted = true;
                }
            }
        }
        // Recorded before answering, so a test waiting on the count also sees a request that is
        // still stalling.
        const auto rec = record(request, faulted);

        bool keep = finishAnswer(stream, request, resource, fallbackHandler, fault, bucket, *rec);
        std::function<void(const HttpRecord&)> log;
        HttpRecord copy;
        {
            std::lock_guard<std::mutex> lock(mutex);
            log = logger;
            if (log) copy = *rec;
        }
        // The logger runs on a copy outside the lock, so it may call the server's own methods that
        // take the lock.
        if (log) log(copy);
        return keep;
    }

    bool finishAnswer(HttpStream& stream, const HttpRequest& request, const std::shared_ptr<const Resource>& resource,
                      const HttpHandler& fallbackHandler, const HttpFault& fault, HttpTokenBucket& bucket,
                      HttpRecord& rec)
    {
        // If stop cuts a stall short, the connection ends with no head sent.
        if (fault.stallBeforeHeaders.count() != 0 && !sleepUnlessStopped(fault.stallBeforeHeaders)) return false;

        Plan plan = makePlan(request, resource, fallbackHandler, fault);
        const bool head = request.method == "HEAD";
        // HTTP/1.0 keeps the connection only when asked to, HTTP/1.1 unless asked not to.
        const bool clientKeepsAlive = request.version == "HTTP/1.0"
                                          ? containsToken(request.header("Connection"), "keep-alive")
                                          : !containsToken(request.header("Connection"), "close");
        const bool cutsBody = fault.oneByteShort || fault.dropAfterBodyBytes >= 0;
        // Without Content-Length, or with a cut body, only the closing connection marks where the
        // body ends.
        plan.close = plan.close || !clientKeepsAlive || fault.noContentLength || cutsBody;

        std::string text = "HTTP/1.1 " + std::to_string(plan.status) + " " + httpReasonPhrase(plan.status) + "\r\n";
        // A Content-Length already in the plan, from a handler or extraHeaders, is kept as given.
        if (!fault.noContentLength && !hasHeader(plan.headers, "Content-Length"))
            plan.headers.emplace_back("Content-Length", std::to_string(plan.length));
        // An HTTP/1.1 connection that stays open gets no Connection header.
        if (plan.close)
            plan.headers.emplace_back("Connection", "close");
        else if (request.version == "HTTP/1.0")
            plan.headers.emplace_back("Connection", "keep-alive");
        for (const auto& h : plan.headers)
            text += (fault.lowerCaseHeaders ? lowerCase(h.first) : h.first) + ": " + h.second + "\r\n";
        text += "\r\n";
        // Example: a 1000-byte GET sends 999 bytes with oneByteShort and 100 with
        // dropAfterBodyBytes 100; a HEAD sends none but still reports 1000 in Content-Length.
        std::uint64_t toSend = head ? 0 : plan.length;
        if (fault.oneByteShort && toSend > 0) --toSend;
        if (fault.dropAfterBodyBytes >= 0)
            toSend = std::min<std::uint64_t>(toSend, static_cast<std::uint64_t>(fault.dropAfterBodyBytes));
        // The answer counts as complete once the head is out only when there is no body and no
        // stall after the head.
        const bool headersEnd = toSend == 0 && fault.stallAfterHeaders.count() == 0;

        // The record is written before the bytes it describes go out, so a client that has its answer
        // finds it recorded; a failed write takes it back.
        setRecord(rec, plan.status, 0, headersEnd);
        if (!stream.writeAll(text.data(), text.size())) {
            setRecord(rec, plan.status, 0, false);
            return false;
        }
        // As before the head, a stall cut short by stop ends the connection, here with no body.
        if (fault.stallAfterHeaders.count() != 0 && !sleepUnlessStopped(fault.stallAfterHeaders)) return false;
        if (!sendBody(stream, plan, toSend, fault.throttleBytesPerSecond, bucket, rec)) return false;
        setRecord(rec, plan.status, toSend, true);
        // A connection marked to close returns false, so serve stops reading.
        return !plan.close;
    }

    void setRecord(HttpRecord& rec, int status, std::uint64_t bodyBytes, bool complete)
    {
        // Taken under the lock because requests() copies records from another thread.
        std::lock_guard<std::mutex> lock(mutex);
        rec.status = status;
        rec.bodyBytesSent = bodyBytes;
        rec.complete = complete;
    }

    bool sendBody(HttpStream& stream, const Plan& plan, std::uint64_t toSend, std::uint64_t throttle,
                  HttpTokenBucket& bucket, HttpRecord& rec)
    {
        if (toSend == 0) return true;
        // A throttle of 0 turns pacing off; a changed rate restarts the bucket.
        bucket.setRate(throttle);
        BodyReader reader(plan);
        // Example: 600 KiB unthrottled goes out as 256, 256 and 88 KiB; at 100000 B/s the bucket
        // grants 500 bytes at a time.
        std::vector<char> piece(static_cast<std::size_t>(std::min<std::uint64_t>(toSend, BodyPiece)));
        std::uint64_t sent = 0;
        while (sent < toSend) {
            const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(toSend - sent, piece.size()));
            std::size_t allowed;
            std::chrono::nanoseconds wait{0};
            // Each pass sleeps as long as the bucket says and then asks again; stop ends the body.
            while ((allowed = bucket.take(want, wait)) == 0) {
                if (!sleepUnlessStopped(wait)) return false;
            }
            if (stopping.load() || !reader.read(sent, piece.data(), allowed)) return false;
            // Progress is recorded before the write, so a client that has read these bytes finds
            // them counted; a failed write sets it back to what was sent before.
            setRecord(rec, plan.status, sent + allowed, sent + allowed == toSend);
            if (!stream.writeAll(piece.data(), allowed)) {
                setRecord(rec, plan.status, sent, false);
                return false;
            }
            sent += allowed;
        }
        return true;
    }

    Plan makePlan(const HttpRequest& request, const std::shared_ptr<const Resource>& resource,
                  const HttpHandler& fallbackHandler, const HttpFault& fault)
    {
        Plan plan;
        // An error status replaces every other answer for the path, whether it has a resource or
        // not.
        if (fault.errorStatus != 0) {
            plan.status = fault.errorStatus;
            plan.body = fault.errorBody.empty() ? htmlPage(fault.errorStatus) : fault.errorBody;
            plan.headers.emplace_back("Content-Type", "text/html");
            plan.length = plan.body.size();
            return plan;
        }
        if (!resource) {
            // With neither resource nor fallback, the answer is 404.
            if (fallbackHandler) return handlerPlan(request, fallbackHandler);
            return pagePlan(404);
        }
        switch (resource->kind) {
        case Resource::Kind::Handler: return handlerPlan(request, resource->handler);
        case Resource::Kind::Redirect:
            // The status given to addRedirect, with the location as both Location and the link in
            // the page.
            plan.status = resource->status;
            plan.headers.emplace_back("Location", resource->body);
            plan.headers.emplace_back("Content-Type", "text/html");
            plan.body = "<html><body>Moved to <a href=\"" + resource->body + "\">here</a></body></html>\n";
            plan.length = plan.body.size();
            return plan;
        default: return contentPlan(request, resource, fault);
        }
    }

    static Plan pagePlan(int status)
    {
        Plan plan;
        plan.status = status;
        plan.body = htmlPage(status);
        plan.headers.emplace_back("Content-Type", "text/html");
        plan.length = plan.body.size();
        return plan;
    }

    static Plan handlerPlan(const HttpRequest& request, const HttpHandler& handler)
    {
        HttpResponse response;
        try {
            response = handler(request);
        } catch (...) {
            return pagePlan(500);
        }
        Plan plan;
        plan.status = response.status;
        plan.headers = std::move(response.headers);
        plan.body = std::move(response.body);
        plan.length = plan.body.size();
        // Lets a handler end the connection after its answer.
        plan.close = response.closeConnection;
        return plan;
    }

    static Plan contentPlan(const HttpRequest& request, const std::shared_ptr<const Resource>& resource,
                            const HttpFault& fault)
    {
        // Content answers only GET and HEAD; other methods get 405 with Allow.
        if (request.method != "GET" && request.method != "HEAD") {
            Plan plan = pagePlan(405);
            plan.headers.emplace_back("Allow", "GET, HEAD");
            return plan;
        }
        std::uint64_t size = resource->size;
        if (resource->kind == Resource::Kind::Static) {
            size = resource->body.size();
        } else if (resource->kind == Resource::Kind::File) {
            std::error_code ec;
            // The file's size is read at each request, so a changed file is served at its new
            // size; a missing file gives 404.
            size = std::filesystem::file_size(std::filesystem::u8path(resource->filePath), ec);
            if (ec) return pagePlan(404);
        }

        Plan plan;
        plan.headers = resource->extraHeaders;
        const int nodes = std::max(resource->validators.nodes, 1);
        // Turns in order: with nodes 3, answers go to nodes 0, 1, 2, 0 and so on, and nodes below
        // 1 count as 1; copies made by bumpGeneration and setValidators share the counter, so the
        // order carries on.
        const int node = static_cast<int>(resource->answered->fetch_add(1) % static_cast<std::uint64_t>(nodes));
        if (resource->validators.entityTag != HttpValidators::EntityTag::None)
            plan.headers.emplace_back("ETag", entityTag(*resource, node));
        if (resource->validators.lastModified)
            plan.headers.emplace_back("Last-Modified", lastModifiedDate(*resource, node));
        // A Content-Type in extraHeaders wins over the resource's own.
        if (!hasHeader(plan.headers, "Content-Type")) plan.headers.emplace_back("Content-Type", resource->contentType);
        if (!fault.ignoreRange) plan.headers.emplace_back("Accept-Ranges", "bytes");

        HttpByteRange range;
        // With ignoreRange or a failed If-Range, the whole content goes out with 200.
        if (!fault.ignoreRange && hasHeader(request.headers, "Range") && ifRangeHolds(request, *resource, node))
            range = resolveByteRange(request.header("Range"), size);
        if (range.kind == HttpByteRange::Kind::Unsatisfiable) {
            Plan refused = pagePlan(416);
            for (const auto& h : plan.headers)
                if (!headerNameEquals(h.first, "Content-Type") && !headerNameEquals(h.first, "Accept-Ranges"))
                    refused.headers.push_back(h);
            refused.headers.emplace_back("Accept-Ranges", "bytes");
            refused.headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
            return refused;
        }
        plan.source = resource;
        if (range.kind == HttpByteRange::Kind::None) {
            plan.length = size;
            return plan;
        }

        std::uint64_t first = range.first;
        // Example: the range 100-149 gives length 50.
        std::uint64_t length = range.last - range.first + 1;
        // Example with size 1000: 100-149 becomes offset 101, length 50, sent as "bytes
        // 101-150/1000"; 999-999 cannot move up and becomes 998, length 1.
        if (fault.wrongContentRange && size >= 2) {
            first = first + 1 < size ? first + 1 : first - 1;
            length = std::min(length, size - first);
        }
        plan.offset = first;
        plan.length = length;
        // rangeAs200 sends only the range's bytes, but with status 200 and no Content-Range.
        if (fault.rangeAs200) return plan;
        plan.status = 206;
        // Example: offset 100 and length 50 of 1000 give "bytes 100-149/1000".
        plan.headers.emplace_back("Content-Range", "bytes " + std::to_string(first) + "-" +
                                                       std::to_string(first + length - 1) + "/" + std::to_string(size));
        return plan;
    }

    void stopAll()
    {
        {
            // Set under the lock, so a waiter that has just checked the flag is already waiting
            // when the notify comes.
            std::lock_guard<std::mutex> lock(mutex);
            stopping.store(true);
        }
        stopSignal.notify_all();
        recordSignal.notify_all();
        // The accept threads end first, so no connection joins the list after it has been taken.
        for (auto& t : acceptors) t.join();
        acceptors.clear();
        std::list<Connection> ending;
        {
            std::lock_guard<std::mutex> lock(connectionMutex);
            ending.swap(connections);
        }
        // Joined outside connectionMutex; each thread ends once its stream sees stopping.
        for (auto& c : ending) c.thread.join();
        // The listeners close only after their threads are gone.
        plainListener.close();
        tlsListener.close();
        plainPort = 0;
        securePort = 0;
        library.reset();
        std::lock_guard<std::mutex> lock(mutex);
        running = false;
        // Cleared last, so the server can be started again.
        stopping.store(false);
    }
};

TestHttpServer::TestHttpServer() : impl_(new Impl) {}

TestHttpServer::~TestHttpServer()
{
    stop();
}

bool TestHttpServer::start(const Options& options)
{
    Impl& d = *impl_;
    // A second start fails and leaves the running server as it was.
    if (running()) {
        std::lock_guard<std::mutex> lock(d.mutex);
        d.lastError = "already running";
        return false;
    }
    d.options = options;
    // The socket library is held from here until stopAll or a failed start resets it.
    d.library.reset(new HttpSocket::Library);
    std::string error;
    bool ok = d.library->ok();
    if (!ok) error = "socket library could not be started";
    // HTTPS is served exactly when a certificate chain is given.
    const bool secure = !options.tlsCertificateChainPem.empty();
    if (ok && !options.plainHttp && !secure) {
        error = "neither HTTP nor HTTPS asked for";
        ok = false;
    }
    if (ok && options.plainHttp) ok = d.plainListener.listenLoopback(options.port, error);
    // The certificate is loaded before the TLS listener opens, so a bad certificate opens no TLS
    // port.
    if (ok && secure)
        ok = d.tls.load(options.tlsCertificateChainPem, options.tlsPrivateKeyPem, error) &&
             d.tlsListener.listenLoopback(options.tlsPort, error);
    // Any failure closes both listeners, so a start that fails halfway leaves none open.
    if (!ok) {
        d.plainListener.close();
        d.tlsListener.close();
        d.library.reset();
        std::lock_guard<std::mutex> lock(d.mutex);
        d.lastError = error;
        return false;
    }
    // The ports are read back from the bound sockets rather than copied from options.
    d.plainPort = d.plainListener.localPort();
    d.securePort = secure ? d.tlsListener.localPort() : 0;
    {
        std::lock_guard<std::mutex> lock(d.mutex);
        d.running = true;
        d.lastError.clear();
    }
    // The threads start only after running is set. They hold the Impl by reference, and it lives
    // until stop has joined them.
    if (options.plainHttp) d.acceptors.emplace_back([&d] { d.acceptLoop(d.plainListener, false); });
    if (secure) d.acceptors.emplace_back([&d] { d.acceptLoop(d.tlsListener, true); });
    return true;
}

void TestHttpServer::stop()
{
    // The destructor calls this, so a server dropped while running still joins every thread.
    if (running()) impl_->stopAll();
}

bool TestHttpServer::running() const
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->running;
}

std::string TestHttpServer::lastError() const
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->lastError;
}

std::uint16_t TestHttpServer::port() const
{
    return impl_->plainPort;
}
std::uint16_t TestHttpServer::tlsPort() const
{
    return impl_->securePort;
}

std::string TestHttpServer::url(const std::string& path) const
{
    // Always the IPv4 loopback address with the plain port.
    return "http://127.0.0.1:" + std::to_string(port()) + path;
}

std::string TestHttpServer::tlsUrl(const std::string& path, const std::string& host) const
{
    // The host is put into the URL as given, with the HTTPS port.
    return "https://" + host + ":" + std::to_string(tlsPort()) + path;
}

void TestHttpServer::addStatic(const std::string& path, std::string body, std::string contentType,
                               HttpHeaders extraHeaders)
{
    auto r = std::make_shared<Resource>();
    r->kind = Resource::Kind::Static;
    r->body = std::move(body);
    r->contentType = std::move(contentType);
    r->extraHeaders = std::move(extraHeaders);
    impl_->put(path, std::move(r));
}

void TestHttpServer::addGenerated(const std::string& path, std::uint64_t size, std::uint64_t seed,
                                  HttpHeaders extraHeaders)
{
    auto r = std::make_shared<Resource>();
    r->kind = Resource::Kind::Generated;
    r->size = size;
    r->seed = seed;
    r->contentType = "application/octet-stream";
    r->extraHeaders = std::move(extraHeaders);
    impl_->put(path, std::move(r));
}

void TestHttpServer::addFile(const std::string& path, const std::string& filePath, std::string contentType,
                             HttpHeaders extraHeaders)
{
    auto r = std::make_shared<Resource>();
    r->kind = Resource::Kind::File;
    r->filePath = filePath;
    r->contentType = std::move(contentType);
    r->extraHeaders = std::move(extraHeaders);
    impl_->put(path, std::move(r));
}

void TestHttpServer::addHandler(const std::string& path, HttpHandler handler)
{
    auto r = std::make_shared<Resource>();
    r->kind = Resource::Kind::Handler;
    r->handler = std::move(handler);
    impl_->put(path, std::move(r));
}

void TestHttpServer::setFallbackHandler(HttpHandler handler)
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->fallback = std::move(handler);
}

void TestHttpServer::addRedirect(const std::string& path, const std::string& location, int status)
{
    auto r = std::make_shared<Resource>();
    r->kind = Resource::Kind::Redirect;
    r->body = location;
    r->status = status;
    impl_->put(path, std::move(r));
}

void TestHttpServer::addRedirectChain(const std::string& path, int hops, const std::string& finalLocation, int status)
{
    for (int k = 0; k < hops; ++k) {
        // Example: "/r" with 3 hops to "/end" gives /r to /r/1, /r/1 to /r/2 and /r/2 to /end; 0
        // hops adds nothing.
        const std::string from = k == 0 ? path : path + "/" + std::to_string(k);
        const std::string to = k + 1 == hops ? finalLocation : path + "/" + std::to_string(k + 1);
        addRedirect(from, to, status);
    }
}

void TestHttpServer::remove(const std::string& path)
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // Answers in flight for the path finish with the resource they hold.
    impl_->resources.erase(path);
}

std::uint64_t TestHttpServer::bumpGeneration(const std::string& path)
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    auto it = impl_->resources.find(path);
    // Only generated content has a version to bump; 0 means there is no such resource.
    if (it == impl_->resources.end() || it->second->kind != Resource::Kind::Generated) return 0;
    // Answers in flight keep the bytes they started with.
    auto changed = std::make_shared<Resource>(*it->second);
    // The copy shares the answered counter, so the turn of nodes carries on.
    ++changed->generation;
    it->second = changed;
    return changed->seed + changed->generation;
}

void TestHttpServer::setValidators(const std::string& path, bool etag, bool lastModified)
{
    HttpValidators validators;
    // This form always gives a strong ETag.
    validators.entityTag = etag ? HttpValidators::EntityTag::Strong : HttpValidators::EntityTag::None;
    validators.lastModified = lastModified;
    setValidators(path, validators);
}

void TestHttpServer::setValidators(const std::string& path, const HttpValidators& validators)
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    auto it = impl_->resources.find(path);
    // An unknown path is ignored.
    if (it == impl_->resources.end()) return;
    auto changed = std::make_shared<Resource>(*it->second);
    changed->validators = validators;
    it->second = changed;
}

std::uint64_t TestHttpServer::contentSeed(const std::string& path) const
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    auto it = impl_->resources.find(path);
    if (it == impl_->resources.end() || it->second->kind != Resource::Kind::Generated) return 0;
    return it->second->seed + it->second->generation;
}

void TestHttpServer::setFault(const std::string& path, HttpFault fault)
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // Setting a fault again restarts its request count at 0.
    impl_->faults[path] = FaultEntry{std::move(fault), 0};
}

void TestHttpServer::clearFault(const std::string& path)
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->faults.erase(path);
}

void TestHttpServer::clearFaults()
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->faults.clear();
}

std::vector<HttpRecord> TestHttpServer::requests() const
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    std::vector<HttpRecord> out;
    out.reserve(impl_->records.size());
    // Copies are made under the lock, so each record's status and progress match each other.
    for (const auto& r : impl_->records) out.push_back(*r);
    return out;
}

std::vector<HttpRecord> TestHttpServer::requestsFor(const std::string& path) const
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    std::vector<HttpRecord> out;
    for (const auto& r : impl_->records)
        if (r->path == path) out.push_back(*r);
    return out;
}

std::size_t TestHttpServer::requestCount() const
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->records.size();
}

bool TestHttpServer::waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(impl_->mutex);
    impl_->recordSignal.wait_for(lock, timeout,
                                 [&] { return impl_->records.size() >= count || impl_->stopping.load(); });
    return impl_->records.size() >= count;
}

void TestHttpServer::clearRequests()
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // Connection threads keep their own pointers to records they are still updating.
    impl_->records.clear();
}

std::uint64_t TestHttpServer::connectionsAccepted() const
{
    // Counts over the server's whole life; stop does not reset it.
    return impl_->accepted.load();
}
std::size_t TestHttpServer::openConnections() const
{
    return impl_->open.load();
}

void TestHttpServer::setRequestLogger(std::function<void(const HttpRecord&)> logger)
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // The logger is called after each answer, outside the server's lock.
    impl_->logger = std::move(logger);
}

bool TestHttpServer::sleepUnlessStopped(std::chrono::milliseconds duration) const
{
    // For handlers: a wait that stop cuts short returns false.
    return impl_->sleepUnlessStopped(duration);
}

}  // namespace testsupport
