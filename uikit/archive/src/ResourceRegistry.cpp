/*
 * Keeps one process-wide table, guarded by a mutex, that maps a resource type and numeric id to
 * raw bytes, to override archives and to archives already opened. Register and the optional lookup
 * callback supply bytes. OpenArchive tries, in order, an override, the cache of opened archives,
 * the registered bytes and then the lookup, and it caches only archives that open. Archives stored
 * by name live in a separate map that is not involved in that search.
 */
#include "uikit/ResourceRegistry.h"

#include <map>
#include <mutex>
#include <utility>

namespace uikit {

namespace {

// Every public method locks `mutex` before touching any map or the lookup.
struct Registry {
    std::mutex mutex;
    // Keys pair the upper-cased type with the id, so "png" and "PNG" with id 7 share one entry.
    std::map<std::pair<std::wstring, unsigned>, ResourceBytes> blobs;
    std::map<std::pair<std::wstring, unsigned>, std::shared_ptr<const Archive>> overrides;
    // This is a cache filled by OpenArchive. Register erases a key from it so that replaced bytes
    // are reopened on the next call.
    std::map<std::pair<std::wstring, unsigned>, std::shared_ptr<const Archive>> opened;
    std::map<std::wstring, std::shared_ptr<const Archive>> named;
    ResourceLookup lookup = nullptr;
};

// Constructed on first use: blobs register themselves during static initialisation.
Registry& TheRegistry()
{
    // The registry is allocated on the heap and never deleted, so it outlives every static
    // destructor.
    static Registry* registry = new Registry;
    return *registry;
}

std::wstring UpperType(const wchar_t* type)
{
    // Only ASCII a-z is folded. A null type becomes the empty string.
    std::wstring t = type ? type : L"";
    for (auto& c : t)
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    return t;
}

}  // namespace

bool ResourceRegistry::Register(const wchar_t* type, unsigned id, const void* data, std::size_t size)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto key = std::make_pair(UpperType(type), id);
    // A repeated registration replaces the earlier bytes. The method returns true in every case.
    r.blobs[key] = ResourceBytes{data, size};
    r.opened.erase(key);
    return true;
}

void ResourceRegistry::SetLookup(ResourceLookup lookup)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.lookup = lookup;
}

void ResourceRegistry::Override(const wchar_t* type, unsigned id, std::shared_ptr<const Archive> archive)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto key = std::make_pair(UpperType(type), id);
    if (archive)
        r.overrides[key] = std::move(archive);
    else
        r.overrides.erase(key);
}

std::shared_ptr<const Archive> ResourceRegistry::OpenArchive(const wchar_t* type, unsigned id, std::string* error)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto key = std::make_pair(UpperType(type), id);
    auto over = r.overrides.find(key);
    // An override wins even over a cached archive, and it is returned without reading any bytes.
    if (over != r.overrides.end()) return over->second;
    auto done = r.opened.find(key);
    if (done != r.opened.end()) return done->second;
    ResourceBytes bytes;
    auto blob = r.blobs.find(key);
    if (blob != r.blobs.end())
        bytes = blob->second;
    else if (r.lookup)
        bytes = r.lookup(key.first.c_str(), id);
    // Missing bytes and zero-size bytes both fail. The message is built by narrowing each wide
    // character of the type to a char.
    if (!bytes.data || bytes.size == 0) {
        if (error) *error = "no resource " + std::string(key.first.begin(), key.first.end()) + " " + std::to_string(id);
        return nullptr;
    }
    auto archive = Archive::OpenStatic(bytes.data, bytes.size, error);
    // Only archives that open are cached, so a failing resource is tried again on every call.
    if (archive) r.opened[key] = archive;
    return archive;
}

void ResourceRegistry::RegisterNamed(const std::wstring& name, std::shared_ptr<const Archive> archive)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // A null archive removes the name, as Override does for a type and id.
    if (archive)
        r.named[name] = std::move(archive);
    else
        r.named.erase(name);
}

std::shared_ptr<const Archive> ResourceRegistry::OpenNamed(const std::wstring& name)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.named.find(name);
    return it == r.named.end() ? nullptr : it->second;
}

}  // namespace uikit
