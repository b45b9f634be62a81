// Text rules of the service client: URL encoding, ids, request URLs and answer parsing.
#pragma once

#include <cstddef>
#include <string>

#include "platform/guid.h"

// Letters, digits and - _ . ~ stay; a space becomes +; every other byte becomes %XX (upper case).
std::string UrlEncode(const std::string& text);

// "%08d": 141 gives 00000141, -5 gives -0000005.
std::string FormatId(int id);

// Builds "base/path?name=value&name=value..." with every value URL-encoded.
class QueryUrl {
public:
    QueryUrl(const std::string& base, const char* path);
    QueryUrl& add(const char* name, const std::string& value);
    QueryUrl& add(const char* name, const char* value);  // null is sent empty
    QueryUrl& addId(const char* name, int id);
    const std::string& str() const { return url_; }

private:
    std::string url_;
    bool first_ = true;
};

struct GeoFields {
    std::string country;   // second field
    std::string city;      // sixth field
    std::string publicIp;  // after the last comma
};
constexpr size_t GeoFieldMaxChars = 255;

// A geolocation CSV line; false when it has fewer than six commas. Fields are cut to 255 characters.
bool ParseGeoCsv(const std::string& answer, GeoFields* fields);

// The base-URL file's text, trimmed, when it is an https URL; empty otherwise.
std::string AcceptedBaseUrl(const std::string& fileText);

// 36 upper-case characters without braces.
std::string FormatGuid(const platform::Guid& guid);
