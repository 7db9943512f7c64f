// The loader dialog's recent code files, kept in the subkey "MRU" of the loader's key:
// "DocumentCount" is the capacity (6 until one is stored), "Document1" the newest entry.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace loader {

class MruList {
 public:
  static constexpr std::size_t kDefaultCapacity = 6;
  static constexpr std::size_t kMaxName = 255;
  static constexpr int kMaxStoredIndex = 19;

  // A missing key or count leaves the list as it is.
  void Load();
  void Store() const;
  // Moves (or adds) a name to the top; a name longer than kMaxName is not added.
  bool Add(const std::string& name);
  void Remove(const std::string& name);
  std::vector<std::string> NewestFirst() const;
  std::size_t Capacity() const { return capacity_; }

 private:
  std::vector<std::string> entries_;  // oldest first
  std::size_t capacity_ = kDefaultCapacity;
};

}  // namespace loader
