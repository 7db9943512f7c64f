// The running marker: a small named shared-memory block that other processes on the
// machine open to learn that the program is running. The instrument data object creates it
// at start and removes it at the end; the program itself only writes it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/shared_memory.h"

// The marker's name and what it holds while the program runs: one IEEE 754 double,
// little-endian, in 8 bytes.
inline constexpr const char* kRunningMarkerName = "{6008977D-C9D5-4974-B0B5-8E80D81A5AAF}";
constexpr double kRunningMarkerValue = 1234.0;
constexpr std::size_t kRunningMarkerBytes = 8;

// A named 8-byte block, mapped for reading and writing while the object lives.
class CNamedSharedMemory {
 public:
  // Creates the block at once under `name`; an empty name creates nothing.
  explicit CNamedSharedMemory(std::string_view name = {});
  ~CNamedSharedMemory() { Close(); }
  CNamedSharedMemory(const CNamedSharedMemory&) = delete;
  CNamedSharedMemory& operator=(const CNamedSharedMemory&) = delete;

  // Creates (or joins, when another live process holds it) the block and maps it; false
  // when the name is unusable or the system refuses. Names keep at most 259 characters.
  bool Create(std::string_view name);
  // The 8 bytes, or null when nothing is mapped.
  void* Data() { return memory_.Data(); }
  // 8 once created, 0 otherwise.
  std::size_t Size() const { return memory_.Size(); }
  const std::string& Name() const { return name_; }
  // Unmaps; the name goes once no other process holds it.
  void Close();

 private:
  platform::SharedMemory memory_;
  std::string name_;
};

// The program's marker holding kRunningMarkerValue; null when it cannot be created (the
// program goes on without it).
std::unique_ptr<CNamedSharedMemory> CreateRunningMarker(std::string_view name = kRunningMarkerName);

// Reads the double in a marker's 8 bytes (little-endian); for readers of the block.
double ReadRunningMarkerValue(const void* bytes);
