/*
 * Tests the reference-counted base for utility objects, the copying of error texts into caller
 * buffers, and the helpers that create objects and bind library factories. Small probe classes
 * stand in for real objects; one sets a flag in its destructor, which lets a test see the moment
 * of destruction. Buffers and out-pointers are filled with a recognisable value first, so that
 * both a write too many and a missing reset show up.
 */
#include "platform/util_object.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

struct IProbe : IUtilObjBase {
  virtual int Value() = 0;

 protected:
  // Protected, so that code holding an IProbe* cannot delete it and has to go through Release().
  ~IProbe() override = default;
};

class Probe final : public utilobj::BaseT<IProbe> {
 public:
  explicit Probe(bool* gone) : gone_(gone) {}
  ~Probe() override { *gone_ = true; }
  int Value() override { return 7; }

 private:
  bool* gone_;
};

class ProbeWithTexts final : public utilobj::BaseT<IProbe> {
 public:
  int Value() override { return 0; }
  // In UTF-8 this is G, r, C3 B6, C3 9F, e: the third byte is the first half of a character.
  std::string GetError(HRESULT code) override { return code == E_FAIL ? "Größe" : ""; }
};

}  // namespace

TEST(UtilObject, CountStartsAtOneAndTheLastReleaseDestroys) {
  bool gone = false;
  IProbe* probe = new Probe(&gone);
  EXPECT_EQ(probe->AddRef(), 2u);
  EXPECT_EQ(probe->Release(), 1u);
  EXPECT_FALSE(gone);
  EXPECT_EQ(probe->Release(), 0u);
  EXPECT_TRUE(gone);
}

TEST(UtilObject, ErrorTextIsBoundedLikeTheLibrariesCopy) {
  // Declared before `probe` so that it outlives it: the Probe destructor writes through this
  // pointer.
  bool gone = false;
  platform::BaseT<IProbe> probe = platform::BaseT<IProbe>::Adopt(new Probe(&gone));

  // One byte longer than the size passed below; the extra byte shows whether the copy stays
  // inside.
  std::array<char, 17> buffer;
  buffer.fill('x');
  probe->GetErrorText(E_FAIL, buffer.data(), 16);
  EXPECT_EQ(std::string(buffer.data(), 16), "???? GetError: N");  // full: no terminator
  EXPECT_EQ(buffer[16], 'x');                                     // nothing past the size

  std::array<char, 40> roomy;
  roomy.fill('x');
  probe->GetErrorText(E_FAIL, roomy.data(), roomy.size());
  EXPECT_STREQ(roomy.data(), "???? GetError: Not Implemented ????");
  EXPECT_EQ(roomy.back(), '\0');  // zero-filled to the end
}

TEST(UtilObject, ErrorTextNeverSplitsACharacter) {
  ProbeWithTexts* probe = new ProbeWithTexts;
  std::array<char, 4> buffer;
  buffer.fill('x');
  probe->GetErrorText(E_FAIL, buffer.data(), 3);  // "Gr" and half of the "ö"
  // The half character is dropped and its place filled with zero.
  EXPECT_EQ(std::string(buffer.data(), 3), std::string("Gr\0", 3));
  EXPECT_EQ(buffer[3], 'x');
  probe->GetErrorText(E_FAIL, nullptr, 3);  // no buffer: nothing happens
  probe->Release();
}

TEST(UtilObject, FactoryStepsFollowTheRules) {
  EXPECT_EQ(platform::BeginCreate(nullptr), E_POINTER);
  // Not null to begin with, so the check below shows that BeginCreate clears it.
  void* out = reinterpret_cast<void*>(0x1);
  ASSERT_EQ(platform::BeginCreate(&out), S_OK);
  EXPECT_EQ(out, nullptr);

  bool gone = false;
  // The inner parentheses keep the macro from splitting its arguments at the comma of the template
  // list.
  ASSERT_EQ((platform::NewObject<IProbe, Probe>(&out, &gone)), S_OK);
  auto* probe = static_cast<IProbe*>(out);
  EXPECT_EQ(probe->Value(), 7);
  EXPECT_EQ(probe->Release(), 0u);
  EXPECT_TRUE(gone);
}

TEST(UtilObject, BindingAMissingLibraryGivesTheWin32Reason) {
  // Starts out non-null, to show that a failed bind resets it.
  int (*factory)() = reinterpret_cast<int (*)()>(0x1);
  EXPECT_EQ(platform::BindFactory("NoSuchLibrary.so", &factory),
            HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND));
  EXPECT_EQ(factory, nullptr);
}
