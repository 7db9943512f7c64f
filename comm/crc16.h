// The Modbus CRC-16 lives in platform/ (the firmware loader needs it too).
#pragma once

#include "platform/crc16.h"
