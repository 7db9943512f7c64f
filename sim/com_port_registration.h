// Points a COM number of the program's port map at a device, so that the program opens the
// simulator's pseudo-terminal as "COM<n>": the REG_SZ value "COM<n>" = device path under
// HKEY_CURRENT_USER\Software\Lumaric\SerialPorts. It writes to the registry store in use
// now; tests point that at a file of their own first (platform::Registry::SetFilePath, or
// $QUORIN_REGISTRY before the first registry call).
#pragma once

#include <string>

#include "platform/hresult.h"

namespace sim {

// ERROR_SUCCESS, or the registry's error; ERROR_INVALID_PARAMETER for a number outside
// 1..255 or an empty device.
DWORD RegisterComPort(int number, const std::string& device);
// Removes the entry again (ERROR_SUCCESS also when there was none).
DWORD UnregisterComPort(int number);

}  // namespace sim
