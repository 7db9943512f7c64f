// ZmUtilDll as a caller binds it: by full path, through CreateObjImpl only.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "platform/memory_stream.h"
#include "platform/module.h"
#include "platform/tests/support/spawned_program.h"
#include "platform/util_object.h"
#include "zmutil/zm_util_objects.h"

namespace {

namespace fs = std::filesystem;

ZmCreateObjImplFn Factory() {
  ZmCreateObjImplFn create = nullptr;
  EXPECT_EQ(platform::BindFactory(fs::path(QUORIN_TEST_LIB_DIR) / "ZmUtilDll.so", &create), S_OK);
  return create;
}

template <class I>
platform::BaseT<I> Make(ZmCreateObjImplFn create, std::uint32_t type,
                        const void* context = nullptr) {
  IObjBase* out = nullptr;
  EXPECT_EQ(create(type, &out, context), S_OK) << type;
  return platform::BaseT<I>::Adopt(static_cast<I*>(out));
}

TEST(ZmUtilDll, HandsOutANewObjectOfEachKnownTypeAndRefusesOthers) {
  const ZmCreateObjImplFn create = Factory();
  ASSERT_NE(create, nullptr);
  std::set<IObjBase*> made;
  for (std::uint32_t type : {1u, 2u, 3u, 100u, 200u, 201u}) {
    for (int twice = 0; twice < 2; ++twice) {
      IObjBase* out = nullptr;
      ASSERT_EQ(create(type, &out, nullptr), S_OK) << type;
      ASSERT_NE(out, nullptr);
      EXPECT_TRUE(made.insert(out).second) << "no object is handed out twice";
    }
  }
  for (IObjBase* object : made) {
    EXPECT_EQ(object->AddRef(), 2u);
    EXPECT_EQ(object->Release(), 1u);
    EXPECT_EQ(object->Release(), 0u);
  }
  for (std::uint32_t type : {0u, 4u, 101u, 202u}) {
    IObjBase* out = reinterpret_cast<IObjBase*>(1);
    EXPECT_EQ(create(type, &out, nullptr), E_INVALIDARG) << type;
    EXPECT_EQ(out, nullptr);
  }
  EXPECT_EQ(create(1, nullptr, nullptr), E_POINTER);
}

TEST(ZmUtilDll, ErrorTextsAreTheSystemsAndBoundedWithoutTerminator) {
  auto misc = Make<IObjMisc>(Factory(), kZmObjMisc);
  char text[256];
  misc->GetErrorText(E_INVALIDARG, text, sizeof text);
  EXPECT_STREQ(text, "The parameter is incorrect.");
  misc->GetErrorText(static_cast<HRESULT>(0x800403E8), text, sizeof text);
  EXPECT_STREQ(text, "") << "a string of the library, which has none";
  char small[9];
  std::memset(small, '#', sizeof small);
  misc->GetErrorText(E_INVALIDARG, small, 8);
  EXPECT_EQ(std::string(small, 9), "The para#");
}

TEST(ZmUtilDll, CompressesWithTheContextsIdentifier) {
  const GUID id = platform::MakeGuid("{01020304-0506-0708-090A-0B0C0D0E0F10}");
  auto zlib = Make<IObjZlib>(Factory(), kZmObjZlib, &id);
  auto in = platform::BaseT<IStream>::Adopt(platform::MemoryStream::Create("data"));
  auto out = platform::BaseT<IStream>::Adopt(platform::MemoryStream::Create());
  ASSERT_EQ(zlib->CompressStream(in.Get(), out.Get(), nullptr, 0), S_OK);
  const std::string bytes(static_cast<platform::MemoryStream*>(out.Get())->Data());
  EXPECT_EQ(bytes.substr(8, 16),
            std::string("\x04\x03\x02\x01\x06\x05\x08\x07\x09\x0A\x0B\x0C\x0D\x0E\x0F\x10", 16));
}

TEST(ZmUtilDll, ReadsResourcesOfAModuleRestoringCompressedOnes) {
  platform::Module module;
  ASSERT_EQ(module.Load(fs::path(QUORIN_TEST_LIB_DIR) / "zmutil_test_resources.so"), ERROR_SUCCESS);
  const std::string text = test_support::ReadText(QUORIN_TEST_RESOURCE_TEXT);
  auto resources = Make<IObjResourceData>(Factory(), kZmObjResourceData);
  platform::BaseT<IStream> stream;
  EXPECT_EQ(resources->GetResourceStream(stream.Out()), E_OUTOFMEMORY) << "nothing selected";
  EXPECT_EQ(resources->UpdateResource(nullptr, 0, 0), E_OUTOFMEMORY);

  struct Case {
    const char* what;
    ResourceName name;
  };
  for (const Case& c : {Case{"plain", "PLAIN"}, Case{"compressed by Python", MakeIntResource(7)}}) {
    ASSERT_EQ(resources->SelectResource("RT_RCDATA", c.name, module.Base()), S_OK);
    EXPECT_EQ(resources->UpdateResource(nullptr, 0, 0), E_NOTIMPL);
    ASSERT_EQ(resources->GetResourceStream(stream.Out()), S_OK) << c.what;
    std::string read(text.size() + 10, '\0');
    ULONG got = 0;
    stream->Read(read.data(), static_cast<ULONG>(read.size()), &got);
    EXPECT_EQ(read.substr(0, got), text) << c.what << ": from its start";
    const fs::path saved =
        fs::path(::testing::TempDir()) / ("resource_" + std::to_string(::getpid()));
    ASSERT_EQ(resources->SaveResourceToFile(saved.c_str()), S_OK);
    EXPECT_EQ(test_support::ReadText(saved), text) << c.what;
    fs::remove(saved);
  }
  ASSERT_EQ(resources->SelectResourceById("RT_RCDATA", 8, module.Base()), S_OK);
  EXPECT_EQ(resources->GetResourceStream(stream.Out()), E_FAIL) << "no such resource";
}

}  // namespace
