// The registry of the posix world: two hives in <root>/registry. Every process may write both;
// there are no access rights, as for the elevated setup on Windows.
#include "platform/registry.h"

#include "PosixRegistryHive.h"
#include "PosixRoot.h"

namespace platform {

namespace {

class PosixRegistry : public Registry {
public:
    PosixRegistry() : machine_(PosixRoot::path("registry/HKLM.reg")), user_(PosixRoot::path("registry/HKCU.reg")) {}

    Win32Error openKey(RegRoot root, const std::wstring& subkey, RegAccess) override
    {
        return hive(root).openKey(subkey);
    }

    Win32Error queryValue(RegRoot root, const std::wstring& subkey, const std::wstring& name, RegAccess,
                          size_t capacity, RegValue* out) override
    {
        return hive(root).queryValue(subkey, name, capacity, out);
    }

    Win32Error setValue(RegRoot root, const std::wstring& subkey, const std::wstring& name,
                        const RegValue& value) override
    {
        return hive(root).setValue(subkey, name, value);
    }

    Win32Error deleteValue(RegRoot root, const std::wstring& subkey, const std::wstring& name) override
    {
        return hive(root).deleteValue(subkey, name);
    }

private:
    PosixRegistryHive& hive(RegRoot root) { return root == RegRoot::LocalMachine ? machine_ : user_; }

    PosixRegistryHive machine_;
    PosixRegistryHive user_;
};

}  // namespace

template <>
Registry& defaultService<Registry>()
{
    return processLifetime<PosixRegistry>();
}

}  // namespace platform
