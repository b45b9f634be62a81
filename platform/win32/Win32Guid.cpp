// GUIDs from the system (CoCreateGuid needs no COM initialisation).
#include <windows.h>
#include <objbase.h>

#include <cstring>

#include "platform/guid.h"

namespace platform {

bool createGuid(Guid* guid)
{
    GUID value;
    if (FAILED(::CoCreateGuid(&value))) return false;
    guid->data1 = value.Data1;
    guid->data2 = value.Data2;
    guid->data3 = value.Data3;
    std::memcpy(guid->data4, value.Data4, sizeof(guid->data4));
    return true;
}

}  // namespace platform
