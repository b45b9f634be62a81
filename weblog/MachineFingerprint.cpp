/*
 * Builds the text parts of the analytics client id from values the platform layer queries.
 * MachineFingerprint appends the processor's leaf-1 registers and the system volume's serial to
 * the caller's string, and MacText formats one adapter's address.
 */
#include "weblog/MachineFingerprint.h"

#include <cstdint>
#include <cstdio>

#include "platform/folders.h"
#include "platform/network.h"
#include "platform/system.h"

bool MachineFingerprint(std::string& out)
{
    uint32_t eax = 0;
    uint32_t edx = 0;
    platform::systemInfo().cpuidLeaf1(&eax, &edx);
    char text[24];
    // edx comes first, then eax, each padded to 8 digits: eax 0x1A and edx 0x2B give
    // "0000002B0000001A".
    std::snprintf(text, sizeof text, "%08X%08X", static_cast<unsigned>(edx), static_cast<unsigned>(eax));
    out += text;

    // The root of the drive that holds the system folder, such as C:\.
    const std::wstring root = platform::knownFolders().system().substr(0, 3);
    uint32_t serial = 0;
    if (!platform::systemInfo().volumeSerial(root, &serial)) return false;
    // The serial is not padded, so the length of the id varies from machine to machine.
    std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(serial));
    out += text;
    return true;
}

std::string MacText()
{
    uint8_t mac[6] = {};
    if (!platform::network().firstAdapterMac(mac)) return std::string();
    char text[16];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X%02X%02X", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
    return text;
}
