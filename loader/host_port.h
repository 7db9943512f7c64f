// The run mode of the library: the serial port the host lent for the current load (its
// open platform::SerialPort), or none when the loader runs stand-alone.
#pragma once

namespace platform {
class SerialPort;
}

namespace loader {

void SetHostPort(void* handle);
platform::SerialPort* HostPort();
bool IsEmbedded();  // a host port is set

}  // namespace loader
