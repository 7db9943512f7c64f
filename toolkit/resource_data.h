// A module's own resources (templates, documents) by type and name, as
// quorin_embed_resources puts them into a program or library. The edition's resources,
// installed at start-up, are searched ahead of the program's own.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "platform/hresult.h"

// A loaded module as its base address (platform::Module::Base()); null is the program.
using ModuleHandle = const void*;

// A resource type or name: a text, compared without case, or a number (written "#12").
class ResourceId {
 public:
  ResourceId(const char* name) : ResourceId(std::string_view(name ? name : "")) {}
  ResourceId(std::string_view name);
  ResourceId(const std::string& name) : ResourceId(std::string_view(name)) {}
  ResourceId(int number);

  // The form lookups compare: upper-case text, or "#" and the number in decimal.
  const std::string& Key() const { return key_; }

  // The key of a text as ResourceId(text) would make it.
  static std::string KeyOf(std::string_view text);

 private:
  std::string key_;
};

// The edition's resources: the bytes for (type key, name key), or null when the edition
// has none of that type and name. Installed once the edition's resource file is open.
using EditionResourceLookup = std::function<std::shared_ptr<const std::string>(
    std::string_view typeKey, std::string_view nameKey)>;
void SetEditionResourceLookup(EditionResourceLookup lookup);

class ResourceData {
 public:
  ResourceData(ResourceId type, ResourceId name, ModuleHandle module = nullptr);

  // The resource's bytes, or null with size 0 when it does not exist. For the program
  // (module null) the edition's resource of that type and name comes first. The bytes
  // stay valid while this object lives.
  const void* GetData(std::size_t& size) const;

  // Present and not empty.
  bool Exists() const;

  // The bytes as text; empty when there are none.
  std::string GetAsText() const;

  // Writes all the bytes to path, replacing the file only once every byte is written.
  // False, and no file touched, when the resource does not exist or the write fails.
  bool SaveToFile(const std::filesystem::path& path) const;

  // A stream over a copy of the bytes, at position 0; E_FAIL when the resource is missing
  // or empty.
  HRESULT GetAsStream(std::istringstream& stream) const;

 private:
  ResourceId type_;
  ResourceId name_;
  ModuleHandle module_;
  mutable std::shared_ptr<const std::string> edition_;  // keeps the edition's bytes alive
};
