// What the named objects that several processes share (mutexes, shared memory, queues)
// have in common: a name that is one file name component, and a count of the processes
// that hold the object, kept with flock so that the kernel ends a hold when its process dies.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/hresult.h"

namespace platform {

// The name with '/' and NUL replaced by '_', so that it stays one path component; empty
// for a name that cannot be one (empty, ".", "..", longer than 200 bytes).
std::string ObjectNameComponent(std::string_view name);

// The component followed by ".<user id>", for objects in a namespace the whole machine
// shares: another user's object of the same name never stands in for this user's.
std::string PerUserName(const std::string& component);

// The folder for per-user run-time files: $XDG_RUNTIME_DIR when it is an absolute folder,
// else /tmp.
std::filesystem::path RuntimeDir();

// Every holder keeps a shared lock on the object's descriptor. TakeSoleHold succeeds (an
// exclusive lock) only when no other descriptor holds one: the caller is alone.
bool TakeSoleHold(int fd);
// Shared lock, waiting out another process's brief TakeSoleHold (at most half a second);
// ERROR_SUCCESS or the Win32 code of the failure.
DWORD HoldShared(int fd);

}  // namespace platform
