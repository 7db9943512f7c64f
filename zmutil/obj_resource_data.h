// CObjResourceData (object type 2): a resource of a module as a stream, restored when it is
// stored in the compressed format, or saved to a file.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "zmutil/zm_util_objects.h"

namespace zmutil {

class CObjResourceData final : public BaseObjT<IObjResourceData> {
 public:
  CObjResourceData() = default;
  HRESULT SelectResourceById(ResourceName type, std::uint16_t id, ModuleHandle module) override;
  HRESULT SelectResource(ResourceName type, ResourceName name, ModuleHandle module) override;
  HRESULT UpdateResource(const void* data, std::uint32_t size, std::uint32_t flags) override;
  // The stream is at its start; a restore that fails gives its failure and no stream.
  HRESULT GetResourceStream(IStream** out) override;
  HRESULT SaveResourceToFile(const char* path) override;
  ~CObjResourceData() override = default;

 private:
  struct Selection {
    std::string type;  // ResourceId keys
    std::string name;
    ModuleHandle module;
  };
  std::unique_ptr<Selection> selected_;
};

}  // namespace zmutil
