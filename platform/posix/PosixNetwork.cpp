// Network facts from the kernel and the proxy environment variables, and the plain GET with
// libcurl. TLS peers are verified against the system's store and the roots the trust store keeps.
//
// The network counts as alive when an interface other than loopback is up and running with an
// address, as the system counts LAN connections; a machine with loopback only is offline.
#include "platform/network.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <curl/curl.h>
#include <dirent.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <mutex>
#include <net/if.h>
#include <strings.h>
#include <unistd.h>
#include <vector>

#include "PosixText.h"
#include "platform/tls.h"

namespace platform {

namespace {

// WinINet's error codes for what a failed GET reports.
constexpr Win32Error InternetTimeout = 12002;
constexpr Win32Error InternetInvalidUrl = 12005;
constexpr Win32Error InternetUnrecognizedScheme = 12006;
constexpr Win32Error InternetNameNotResolved = 12007;
constexpr Win32Error InternetCannotConnect = 12029;
constexpr Win32Error InternetConnectionReset = 12031;
constexpr Win32Error InternetRedirectFailed = 12156;  // too many redirects
constexpr Win32Error InternetSecureFailure = 12175;
constexpr Win32Error InternetInternalError = 12004;

// The adapter list: ERROR_NO_DATA when there is no adapter, loopback's ARPHRD type.
constexpr Win32Error AdaptersNoData = 232;
// Sysfs keeps one folder per kernel interface, each with a type file that holds its ARPHRD number
// as text.
constexpr const char* NetFolder = "/sys/class/net";
// Compared as text with the type file after readSmall has trimmed its newline.
constexpr const char* LoopbackType = "772";

// Limits of libcurl's redirect count; the two defaults apply only when the request's timeoutMs is
// 0.
constexpr long MaxRedirects = 5;
constexpr long DefaultConnectSeconds = 60;
constexpr long DefaultReceiveSeconds = 30;

// libcurl's failures mapped to WinINet numbers; any code not listed becomes the internal error.
Win32Error internetError(CURLcode code)
{
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT: return InternetTimeout;
    case CURLE_URL_MALFORMAT: return InternetInvalidUrl;
    case CURLE_UNSUPPORTED_PROTOCOL: return InternetUnrecognizedScheme;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return InternetNameNotResolved;
    case CURLE_COULDNT_CONNECT: return InternetCannotConnect;
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE: return InternetConnectionReset;
    case CURLE_TOO_MANY_REDIRECTS: return InternetRedirectFailed;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR: return InternetSecureFailure;
    default: return InternetInternalError;
    }
}

// The lowercase variable wins, but an empty one counts as unset and the uppercase one is read
// instead; neither set gives "".
std::string environment(const char* lower, const char* upper)
{
    const char* value = std::getenv(lower);
    if (value == nullptr || value[0] == '\0') {
        value = std::getenv(upper);
    }
    return value != nullptr ? value : "";
}

// "http://host:port/" as the system writes a proxy: "host:port".
std::string proxyServer(std::string url)
{
    const size_t scheme = url.find("://");
    if (scheme != std::string::npos) {
        url.erase(0, scheme + 3);
    }
    const size_t at = url.rfind('@');
    if (at != std::string::npos) {
        url.erase(0, at + 1);  // credentials stay out of the settings
    }
    while (!url.empty() && url.back() == '/') {
        url.pop_back();
    }
    return url;
}

// One read of at most 256 bytes, enough for a sysfs attribute; a missing file gives "", and
// trimming turns "1\n" into "1".
std::string readSmall(const std::string& path)
{
    std::string text;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return text;
    }
    char buffer[256];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    close(fd);
    if (n > 0) {
        text.assign(buffer, static_cast<size_t>(n));
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

// libcurl calls this with the TLS library's context before each handshake; a failure to install
// the roots aborts the transfer, which internetError reports as a secure failure.
CURLcode useKeptRoots(CURL*, void* sslContext, void*)
{
    return installTlsRoots(sslContext) ? CURLE_OK : CURLE_SSL_CACERT_BADFILE;
}

// Returning exactly size * count tells libcurl every byte was taken; any other value would abort
// the transfer.
size_t collectBody(char* data, size_t size, size_t count, void* user)
{
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

class PosixNetwork : public Network {
public:
    // getifaddrs lists an interface once per address, so the loop checks each entry and stops at
    // the first up, running, non-loopback one with an IPv4 or IPv6 address.
    bool isAlive() override
    {
        ifaddrs* list = nullptr;
        // A failed query counts as offline.
        if (getifaddrs(&list) != 0) {
            return false;
        }
        bool alive = false;
        for (ifaddrs* a = list; a != nullptr && !alive; a = a->ifa_next) {
            // Entries without an address are skipped, like loopback.
            if (a->ifa_addr == nullptr || (a->ifa_flags & IFF_LOOPBACK) != 0) {
                continue;
            }
            const int family = a->ifa_addr->sa_family;
            alive = (a->ifa_flags & IFF_UP) != 0 && (a->ifa_flags & IFF_RUNNING) != 0 &&
                    (family == AF_INET || family == AF_INET6);
        }
        freeifaddrs(list);
        return alive;
    }

    bool connectedThroughProxy() override
    {
        // A proxy for either scheme counts; no_proxy is not consulted here.
        return !environment("http_proxy", "HTTP_PROXY").empty() || !environment("https_proxy", "HTTPS_PROXY").empty();
    }

    // The adapter list is the kernel's interfaces without loopback, which the IP Helper list leaves
    // out too; its failures and every adapter passed over print the same console lines.
    bool firstAdapterMac(uint8_t mac[6]) override
    {
        // Names are gathered, then sorted, so the choice does not depend on readdir order: eth0 is
        // tried before wlan0.
        std::vector<std::string> names;
        DIR* dir = opendir(NetFolder);
        if (!dir) {
            std::printf("GetAdaptersInfo failed with error: %d\n", static_cast<int>(err::NotSupported));
            return false;
        }
        while (dirent* entry = readdir(dir)) {
            // An unreadable type file gives "", which is not loopback, so the name stays and
            // adapterMac rejects it later.
            if (entry->d_name[0] != '.' &&
                readSmall(std::string(NetFolder) + "/" + entry->d_name + "/type") != LoopbackType) {
                names.emplace_back(entry->d_name);
            }
        }
        closedir(dir);
        if (names.empty()) {
            std::printf("GetAdaptersInfo failed with error: %d\n", static_cast<int>(AdaptersNoData));
            return false;
        }
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            if (adapterMac(std::string(NetFolder) + "/" + name, mac)) return true;
            // Each adapter passed over prints an empty line; mac is written only when one
            // qualifies.
            std::printf("\n");
        }
        return false;
    }

    // The 6-byte address of an adapter on a PCI bus or a wireless one.
    static bool adapterMac(const std::string& folder, uint8_t mac[6])
    {
        // Ethernet-like adapters only (ARPHRD_ETHER); tunnels have no such address.
        if (readSmall(folder + "/type") != "1" || readSmall(folder + "/addr_len") != "6") {
            return false;
        }
        // A device on a PCI bus, or a wireless one; bridges, bonds and other virtual adapters
        // are passed over.
        char device[PATH_MAX];
        // The device link resolves into the PCI tree for PCI adapters; virtual adapters have no
        // device link, so pci is false.
        const bool pci = realpath((folder + "/device").c_str(), device) != nullptr &&
                         std::strncmp(device, "/sys/devices/pci", 16) == 0;
        // Either file marks a wireless adapter, so one that is not on PCI, such as a USB one,
        // still counts.
        const bool wireless =
            access((folder + "/wireless").c_str(), F_OK) == 0 || access((folder + "/phy80211").c_str(), F_OK) == 0;
        if (!pci && !wireless) {
            return false;
        }
        unsigned int b[6] = {};
        const std::string address = readSmall(folder + "/address");
        // Sysfs writes "aa:bb:cc:dd:ee:ff"; fewer than six parsed groups reject the adapter.
        if (std::sscanf(address.c_str(), "%x:%x:%x:%x:%x:%x", &b[0], &b[1], &b[2], &b[3], &b[4], &b[5]) != 6) {
            return false;
        }
        // An all-zero address such as 00:00:00:00:00:00 is treated as none.
        if ((b[0] | b[1] | b[2] | b[3] | b[4] | b[5]) == 0) {
            return false;
        }
        for (int i = 0; i < 6; ++i) {
            mac[i] = static_cast<uint8_t>(b[i]);
        }
        return true;
    }

    // Builds the proxy string from the environment and always returns true; the reset leaves any
    // field not set below empty.
    bool ieProxy(ProxySettings* settings) override
    {
        *settings = ProxySettings();
        const std::string http = proxyServer(environment("http_proxy", "HTTP_PROXY"));
        const std::string https = proxyServer(environment("https_proxy", "HTTPS_PROXY"));
        std::string proxy;
        // Same or only http: "p:80" for both; only https: "https=p:443"; differing:
        // "http=a:80;https=b:443".
        if (!http.empty() && (https.empty() || https == http)) {
            proxy = http;
        } else if (http.empty() && !https.empty()) {
            proxy = "https=" + https;
        } else if (!http.empty()) {
            proxy = "http=" + http + ";https=" + https;
        }
        std::string bypass = environment("no_proxy", "NO_PROXY");
        // "localhost,.lan" becomes "localhost;.lan".
        std::replace(bypass.begin(), bypass.end(), ',', ';');
        settings->proxy = PosixText::fromUtf8(proxy);
        settings->proxyBypass = PosixText::fromUtf8(bypass);
        return true;
    }

    HttpGetResult httpGet(const HttpGetRequest& request) override
    {
        // call_once runs curl_global_init exactly once even when threads race into the first GET;
        // it is never paired with a cleanup.
        static std::once_flag once;
        std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

        HttpGetResult result;
        CURL* curl = curl_easy_init();
        // A handle that cannot be made is reported as lack of memory, with status 0 and an empty
        // body.
        if (curl == nullptr) {
            result.error = err::NotEnoughMemory;
            return result;
        }
        curl_slist* headers = nullptr;
        bool pragma = false;
        // Lines are split at CRLF and empty ones dropped, so "A: 1\r\n\r\nB: 2" sends two headers;
        // the last line needs no CRLF.
        size_t start = 0;
        while (start < request.headers.size()) {
            size_t end = request.headers.find("\r\n", start);
            if (end == std::string::npos) {
                end = request.headers.size();
            }
            const std::string line = request.headers.substr(start, end - start);
            if (!line.empty()) {
                headers = curl_slist_append(headers, line.c_str());
                pragma = pragma || strncasecmp(line.c_str(), "Pragma:", 7) == 0;
            }
            start = end + 2;
        }
        // A reload that no cache answers.
        if (!pragma) {
            headers = curl_slist_append(headers, "Pragma: no-cache");
        }
        // timeoutMs 2500 gives a 2500 ms connect limit and (2500 + 999) / 1000 = 3 seconds of
        // stall; 0 gives 60000 ms and 30 seconds.
        const long connectMs =
            request.timeoutMs != 0 ? static_cast<long>(request.timeoutMs) : DefaultConnectSeconds * 1000;
        const long receiveSeconds =
            request.timeoutMs != 0 ? static_cast<long>((request.timeoutMs + 999) / 1000) : DefaultReceiveSeconds;

        curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        // Only http and https are allowed, for the first URL and for redirects; anything else
        // fails as an unsupported protocol, mapped to the unrecognised scheme.
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, MaxRedirects);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, connectMs);
        // A transfer that averages under 1 byte per second for receiveSeconds is aborted as a
        // timeout.
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, receiveSeconds);
        // libcurl must not use signals for its timeouts in a threaded process.
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        // 2 makes the certificate's name have to match the host.
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        // The system's roots and those the trust store keeps (another process may have added one),
        // put into the connection's context: libcurl reads no bundle of its own.
        curl_easy_setopt(curl, CURLOPT_CAINFO, static_cast<const char*>(nullptr));
        curl_easy_setopt(curl, CURLOPT_CAPATH, static_cast<const char*>(nullptr));
        curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, useKeptRoots);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collectBody);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &result.body);

        const CURLcode code = curl_easy_perform(curl);
        long status = 0;
        // Read before cleanup frees the handle; 0 when no HTTP response arrived.
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        curl_slist_free_all(headers);
        curl_easy_cleanup(curl);

        result.status = static_cast<unsigned long>(status);
        // Any status means the server answered, even if the transfer failed later: a reset
        // mid-body keeps its status, the reset error and the partial body, while with no status
        // the body is cleared. An HTTP status such as 404 is no libcurl failure and shows only in
        // status.
        result.opened = status > 0;
        if (code != CURLE_OK) {
            result.error = internetError(code);
            if (!result.opened) {
                result.body.clear();
            }
        }
        return result;
    }
};

}  // namespace

template <>
Network& defaultService<Network>()
{
    return processLifetime<PosixNetwork>();
}

}  // namespace platform
