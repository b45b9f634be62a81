// Message maps: static tables of (notification type, control name, member function) that route a
// notification to a handler. A map chains to its base class's map; the first matching entry, from
// the most derived map outwards, handles the notification. An empty control name matches any
// sender; types and names compare case-sensitively.
//
//   // in the class:
//   UIKIT_DECLARE_NOTIFY_MAP()
//   // in the .cpp:
//   UIKIT_BEGIN_NOTIFY_MAP(InstallUIMainWnd, WindowImplBase)
//       UIKIT_ON_NOTIFY(uikit::notify::Click, &InstallUIMainWnd::OnClick)
//       UIKIT_ON_NOTIFY_CONTROL(uikit::notify::Link, L"license_link", &InstallUIMainWnd::OnLink)
//   UIKIT_END_NOTIFY_MAP()
//
// The tables are constant-initialised: they exist before main runs.
#pragma once

#include "uikit/Notification.h"

namespace uikit {

class CNotifyPump;
// A map entry calls its member function through a small function made for it, which casts the
// pump down to the handler's class first (no member-pointer conversions across bases).
using NotifyHandler = void (*)(CNotifyPump*, Notification&);

template <class>
struct NotifyMemberClass;
template <class C>
struct NotifyMemberClass<void (C::*)(Notification&)> {
    using type = C;
};

template <auto Member>
void NotifyThunk(CNotifyPump* pump, Notification& msg)
{
    using Class = typename NotifyMemberClass<decltype(Member)>::type;
    (static_cast<Class*>(pump)->*Member)(msg);
}

struct NotifyMapEntry {
    const wchar_t* type;     // nullptr ends the table
    const wchar_t* control;  // L"" matches any sender
    NotifyHandler handler;
};

struct NotifyMap {
    const NotifyMap* base;          // nullptr at the root
    const NotifyMapEntry* entries;  // ends with an entry whose type is nullptr
};

class CNotifyPump {
public:
    virtual ~CNotifyPump() = default;

    // Routes `msg` through the map chain; true when a handler ran.
    bool LoopDispatch(Notification& msg);
    virtual const NotifyMap* GetMessageMap() const;

    static const NotifyMap ClassNotifyMap;

private:
    static const NotifyMapEntry ClassNotifyEntries[];
};

}  // namespace uikit

#define UIKIT_DECLARE_NOTIFY_MAP()                             \
public:                                                        \
    const ::uikit::NotifyMap* GetMessageMap() const override;  \
    static const ::uikit::NotifyMap ClassNotifyMap;            \
                                                               \
private:                                                       \
    static const ::uikit::NotifyMapEntry ClassNotifyEntries[]; \
                                                               \
public:

#define UIKIT_BEGIN_NOTIFY_MAP(theClass, baseClass)                                         \
    const ::uikit::NotifyMap* theClass::GetMessageMap() const                               \
    {                                                                                       \
        return &theClass::ClassNotifyMap;                                                   \
    }                                                                                       \
    const ::uikit::NotifyMap theClass::ClassNotifyMap = {&baseClass::ClassNotifyMap,        \
                                                         &theClass::ClassNotifyEntries[0]}; \
    const ::uikit::NotifyMapEntry theClass::ClassNotifyEntries[] = {
#define UIKIT_ON_NOTIFY(type, memberFunction) {type, L"", &::uikit::NotifyThunk<memberFunction>},
#define UIKIT_ON_NOTIFY_CONTROL(type, controlName, memberFunction) \
    {type, controlName, &::uikit::NotifyThunk<memberFunction>},

#define UIKIT_END_NOTIFY_MAP()    \
    {                             \
        nullptr, nullptr, nullptr \
    }                             \
    }                             \
    ;
