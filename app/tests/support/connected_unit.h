// The simulated instrument connected to the data object (comm/ui's test support), brought
// to the point where the logging and schedule tests start: identified, files read.
#pragma once

#include <chrono>

#include "comm/ui/tests/support/connected_instrument.h"

// Connects and waits until the unit is identified and its files (up to file 15) are held.
inline bool ConnectAndReadFiles(ConnectedInstrument& link,
                                std::chrono::milliseconds timeout = std::chrono::seconds(6)) {
  link.Connect();
  return link.DrainUntil(
      [&] {
        const QuorinFileMgrPtr files = link.Data().GetFileMgr();
        return link.Data().IsUnitValid() && files && files->GetRecord(15) != nullptr;
      },
      timeout);
}
