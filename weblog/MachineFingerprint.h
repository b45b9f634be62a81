// The analytics client id: the processor's signature and feature bits, the system volume's serial
// number and a network adapter's address, so every run on one machine reports the same client.
#pragma once

#include <string>

// Appends 16 hex digits (feature bits, then signature) and the volume serial ("%X"); false when the
// serial could not be read (only the 16 digits were appended).
bool MachineFingerprint(std::string& out);

// 12 upper-case hex digits of the first qualifying adapter, or empty.
std::string MacText();
