#include "platform/elf_notes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::string Pad(std::string s, std::size_t align) {
  s.resize((s.size() + align - 1) / align * align, '\0');
  return s;
}

// One ELF note as the linker lays it out.
std::string Note(std::string_view owner, std::uint32_t type, std::string_view desc,
                 std::size_t align = 4) {
  const std::uint32_t header[3] = {static_cast<std::uint32_t>(owner.size() + 1),
                                   static_cast<std::uint32_t>(desc.size()), type};
  std::string note(reinterpret_cast<const char*>(header), sizeof header);
  note.append(owner);
  note.push_back('\0');
  return Pad(Pad(note, align) + std::string(desc), align);
}

struct Seen {
  std::string owner;
  std::uint32_t type;
  std::string desc;
  friend bool operator==(const Seen&, const Seen&) = default;
};

std::vector<Seen> Walk(std::string_view notes, std::size_t align) {
  std::vector<Seen> seen;
  platform::ForEachNote(notes, align, [&](const platform::ElfNote& n) {
    seen.push_back({std::string(n.owner), n.type, std::string(n.desc)});
    return true;
  });
  return seen;
}

TEST(ElfNotes, ARunCutAnywhereYieldsOnlyTheWholeNotesBeforeTheCut) {
  for (std::size_t align : {4u, 8u}) {
    const std::vector<Seen> all = {{"GNU", 3, std::string(20, '\x22')},
                                   {"Quorin", 2, "odd-sized desc"},
                                   {"Quorin", 1, std::string(61, '\x11')}};
    std::string run;
    std::vector<std::size_t> ends;  // where each note's descriptor ends
    for (const auto& n : all) {
      const std::size_t start = run.size();
      run += Note(n.owner, n.type, n.desc, align);
      ends.push_back(start + Pad(Note(n.owner, n.type, "", align), align).size() + n.desc.size());
    }
    for (std::size_t cut = 0; cut <= run.size(); ++cut) {
      // A copy of exactly cut bytes, so that the sanitizer sees any read beyond it.
      const std::vector<char> bytes(run.begin(), run.begin() + static_cast<std::ptrdiff_t>(cut));
      std::vector<Seen> expected;
      for (std::size_t i = 0; i < all.size() && ends[i] <= cut; ++i) expected.push_back(all[i]);
      EXPECT_EQ(Walk(std::string_view(bytes.data(), bytes.size()), align), expected)
          << "align " << align << ", cut " << cut;
    }
  }
}

TEST(ElfNotes, ClaimsBeyondTheRunEndTheWalk) {
  std::string lying = Note("Quorin", 1, "abcd");
  const std::uint32_t huge = 0xFFFFFFF0;
  std::string bigName = lying;
  std::memcpy(bigName.data(), &huge, 4);
  std::string bigDesc = lying;
  std::memcpy(bigDesc.data() + 4, &huge, 4);
  for (const std::string& run : {bigName + Note("GNU", 3, "x"), bigDesc + Note("GNU", 3, "x")}) {
    EXPECT_TRUE(Walk(run, 4).empty());
  }
  // The visitor can stop the walk.
  const std::string two = Note("A", 1, "1") + Note("B", 2, "2");
  int visits = 0;
  EXPECT_FALSE(
      platform::ForEachNote(two, 4, [&](const platform::ElfNote&) { return ++visits < 1; }));
  EXPECT_EQ(visits, 1);
}

}  // namespace
