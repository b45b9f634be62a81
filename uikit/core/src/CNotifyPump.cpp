/*
 * Routes a Notification through a chain of static maps: GetMessageMap gives the most derived map,
 * and each map links to its base. The first entry whose type matches, and whose control name
 * matches if one is set, handles the notification.
 */
#include "uikit/CNotifyPump.h"

#include <cwchar>

#include "uikit/Control.h"

namespace uikit {

// An entry with a null type ends the scan, so this class's own map handles nothing.
const NotifyMapEntry CNotifyPump::ClassNotifyEntries[] = {{nullptr, nullptr, nullptr}};
const NotifyMap CNotifyPump::ClassNotifyMap = {nullptr, &CNotifyPump::ClassNotifyEntries[0]};

const NotifyMap* CNotifyPump::GetMessageMap() const
{
    return &ClassNotifyMap;
}

bool CNotifyPump::LoopDispatch(Notification& msg)
{
    const std::wstring senderName = msg.sender ? msg.sender->GetName() : std::wstring();
    for (const NotifyMap* map = GetMessageMap(); map; map = map->base) {
        for (const NotifyMapEntry* e = map->entries; e && e->type; ++e) {
            if (msg.type != e->type) continue;
            // A null or empty control name matches any sender; a null sender's name compares as
            // empty.
            if (e->control && e->control[0] != L'\0' && senderName != e->control) continue;
            e->handler(this, msg);
            return true;
        }
    }
    return false;
}

}  // namespace uikit
