// Owners for the Win32 handle kinds the platform layer opens; each closes with its own function.
#pragma once

#include <windows.h>

#include <utility>

namespace platform {
namespace win32 {

// A handle of type T released by Close when it is not the Empty value.
template <class T, class Close, T Empty = T()>
class UniqueResource {
public:
    UniqueResource() = default;
    explicit UniqueResource(T value) : value_(value) {}
    ~UniqueResource() { reset(); }
    UniqueResource(UniqueResource&& other) noexcept : value_(other.release()) {}
    UniqueResource& operator=(UniqueResource&& other) noexcept
    {
        if (this != &other) reset(other.release());
        return *this;
    }
    UniqueResource(const UniqueResource&) = delete;
    UniqueResource& operator=(const UniqueResource&) = delete;

    T get() const { return value_; }
    explicit operator bool() const { return value_ != Empty; }
    T* receive()
    {
        reset();
        return &value_;
    }  // for out-parameters
    T release()
    {
        T v = value_;
        value_ = Empty;
        return v;
    }
    void reset(T value = Empty)
    {
        if (value_ != Empty) Close()(value_);
        value_ = value;
    }

private:
    T value_ = Empty;
};

struct CloseKernelHandle {
    void operator()(HANDLE h) const { ::CloseHandle(h); }
};
struct CloseRegKey {
    void operator()(HKEY k) const { ::RegCloseKey(k); }
};

// Most kernel calls answer nullptr on failure; Toolhelp and FindFirstFile answer INVALID_HANDLE_VALUE.
using UniqueHandle = UniqueResource<HANDLE, CloseKernelHandle>;
using UniqueRegKey = UniqueResource<HKEY, CloseRegKey>;

// For the INVALID_HANDLE_VALUE kind: a cast, so it cannot be UniqueResource's Empty argument.
template <class Close>
class UniqueHandleOrInvalid {
public:
    explicit UniqueHandleOrInvalid(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
    ~UniqueHandleOrInvalid()
    {
        if (h_ != INVALID_HANDLE_VALUE) Close()(h_);
    }
    UniqueHandleOrInvalid(const UniqueHandleOrInvalid&) = delete;
    UniqueHandleOrInvalid& operator=(const UniqueHandleOrInvalid&) = delete;
    HANDLE get() const { return h_; }
    explicit operator bool() const { return h_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE h_;
};

struct CloseFindHandle {
    void operator()(HANDLE h) const { ::FindClose(h); }
};

using UniqueSnapshot = UniqueHandleOrInvalid<CloseKernelHandle>;    // a Toolhelp snapshot
using UniqueFileHandle = UniqueHandleOrInvalid<CloseKernelHandle>;  // CreateFile's
using UniqueFindHandle = UniqueHandleOrInvalid<CloseFindHandle>;

// A COM interface pointer released on destruction.
template <class I>
class ComPtr {
public:
    ComPtr() = default;
    ~ComPtr() { reset(); }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    I* get() const { return p_; }
    I* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    I** receive()
    {
        reset();
        return &p_;
    }
    void** receiveVoid() { return reinterpret_cast<void**>(receive()); }
    void reset()
    {
        if (p_) p_->Release();
        p_ = nullptr;
    }

private:
    I* p_ = nullptr;
};

// Address of an export that some systems lack (IsWow64Process before XP SP2, for example), or nullptr.
template <class Fn>
Fn loadProc(const wchar_t* module, const char* name)
{
    HMODULE m = ::GetModuleHandleW(module);
    if (!m) return nullptr;
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(m, name)));
}

}  // namespace win32
}  // namespace platform
