// The prepare and derive steps on a host's data set: defaults, kept bytes, golden values
// of the flow constants, and the guards around them.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numeric>

#include "plugins/fixed/engineering_units.h"
#include "plugins/fixed/fixed_configuration.h"
#include "plugins/fixed/fixed_sections.h"
#include "plugins/fixed/fixed_strings.h"
#include "support/fake_hmi_data.h"
#include "toolkit/id_exception.h"

namespace {

using namespace unit_code;
namespace sr = setup_record;
namespace mc = measurement_config;

std::filesystem::path ShippedDatabase() {
  return std::filesystem::path(QUORIN_TEST_BIN_DIR) / kPropertyDatabaseFile;
}

// Gives each test a fresh data set and its own database object on the shipped file. The mass
// switch belongs to the whole program, so it is turned off here and the earlier one goes back in
// the destructor; a test may therefore set its own switch without cleaning up.
class Configuration : public testing::Test {
 protected:
  Configuration() : database_(ShippedDatabase()) {
    previousSwitch_ = SetMassUnitSwitch([] { return false; });
  }
  ~Configuration() override { SetMassUnitSwitch(previousSwitch_); }

  void Prepare() { PrepareConfiguration(&data_, database_); }
  // The view points into the record's payload and owns nothing: writing through it changes the
  // data set. Take a new view after a step that may replace the section.
  SectionView S(int id) {
    FlashFileRecord* record = data_.FindSection(id);
    return SectionView(
        std::span<std::uint8_t>(FileRecordPayload(record), FileRecordPayloadBytes(record)));
  }
  // A prepared data set with this geometry (lengths in inches, sound speed in ft/s).
  void Geometry(std::uint8_t traverses, float spacing, float diameter, float soundSpeed) {
    // Preparing comes first because it creates section 9. When a test calls this again, the record
    // is already valid and survives, so the fields are simply overwritten.
    Prepare();
    SectionView s9 = S(9);
    s9.SetU8(sr::kMountTraverses, traverses);
    s9.SetUnit(sr::kTransducerSpacing, {kInches, spacing});
    s9.SetUnit(sr::kInsideDiameter, {kInches, diameter});
    s9.SetUnit(sr::kFluidSoundSpeed, {kFeetPerSecond, soundSpeed});
    s9.SetU32(sr::kFlowUnit, kGallonsPerSecond);
  }

  FakeHmiData data_;
  CPropertyDatabase database_;
  MassUnitSwitch previousSwitch_;
};

}  // namespace

TEST_F(Configuration, PrepareResetsAForeignSetupRecordAndKeepsTheInstrumentsBytes) {
  // The bytes run 1, 2, ... 255 and then wrap to 0, so each position has a recognisable value and
  // both reset and kept bytes can be told apart.
  std::vector<std::uint8_t> foreign(256);
  std::iota(foreign.begin(), foreign.end(), 1);
  data_.Put(9, foreign);
  Prepare();
  SectionView s9 = S(9);
  EXPECT_TRUE(IsValidSetupRecord(s9));
  // The first group of the identifier is stored low byte first, so 0xDEAAE92E starts with 2E.
  EXPECT_EQ(s9.Bytes()[0], 0x2E);  // {DEAAE92E-...} in its standard byte layout
  EXPECT_EQ(s9.Bytes()[15], 0xD9);
  EXPECT_EQ(s9.U32(sr::kTransducerTypeId), 1u);
  // 255 is none of the mounts 0, 1, 2 and 4. Zero could not stand for "not chosen", since it means
  // mount I.
  EXPECT_EQ(s9.U8(sr::kMountTraverses), 255);
  EXPECT_EQ(s9.Unit(sr::kPipeRoughness).code, kInches);
  EXPECT_FLOAT_EQ(s9.Unit(sr::kPipeRoughness).value, 0.0001f);
  EXPECT_EQ(s9.Unit(sr::kFluidSoundSpeed).code, kFeetPerSecond);
  EXPECT_EQ(s9.U32(sr::kFlowUnit), kFlowKind);
  EXPECT_EQ(s9.U32(sr::kTotalizerUnit), kTotalizerKind);
  EXPECT_EQ(s9.U16(sr::kFluidTypeId), 0);
  // The reset ends before offset 101; what follows must pass through untouched.
  for (std::size_t i = 101; i < 256; ++i) ASSERT_EQ(s9.Bytes()[i], foreign[i]) << i;

  // A valid record of this plug-in is left alone.
  s9.SetU8(sr::kMountTraverses, 2);
  Prepare();
  EXPECT_EQ(S(9).U8(sr::kMountTraverses), 2);
}

TEST_F(Configuration, PrepareCreatesTheSectionsWithTheirDefaults) {
  data_.Put(6, std::vector<std::uint8_t>(100, 0xAA));  // too short: replaced
  Prepare();
  const SectionView s6 = S(6);
  ASSERT_EQ(s6.Size(), 160u);
  std::vector<std::uint8_t> expected(160);
  // Each pair is a byte offset and its value. All other bytes must be 0, which also proves that
  // nothing of the old 0xAA content was carried over.
  for (auto [at, value] : {std::pair{4, 2}, {6, 4}, {78, 2}, {80, 100}})
    expected[at] = static_cast<std::uint8_t>(value);
  EXPECT_EQ(std::vector<std::uint8_t>(s6.Bytes().begin(), s6.Bytes().end()), expected);
  EXPECT_EQ(S(10).U16(acquisition_config::kAcquisitionBufferSize), 1000);
  EXPECT_EQ(S(10).U16(acquisition_config::kPinTimeout), 2);
  EXPECT_EQ(S(7).U16(output_config::kDisplayFlags), 1);
  EXPECT_EQ(S(4).Size(), 40u);
  EXPECT_EQ(data_.FindSection(4)->Version(), 2);
  EXPECT_EQ(data_.FindSection(5), nullptr);  // made by the pages that use it
}

TEST_F(Configuration, PrepareKeepsTheAcquisitionBufferWithinItsRange) {
  // Both ends of 500 to 2000 are allowed. A value outside is not clamped to the nearer end but
  // replaced by the default 1000, so 2001 gives 1000.
  for (auto [stored, kept] : {std::pair{499, 1000}, {500, 500}, {2000, 2000}, {2001, 1000}}) {
    // The 0x11 fill shows what else is touched: the reserved word is cleared, while the timeout
    // keeps 0x1111.
    std::vector<std::uint8_t> s10(56, 0x11);
    s10[2] = static_cast<std::uint8_t>(stored);
    s10[3] = static_cast<std::uint8_t>(stored >> 8);
    data_.Put(10, s10);
    Prepare();
    EXPECT_EQ(S(10).U16(acquisition_config::kAcquisitionBufferSize), kept) << stored;
    EXPECT_EQ(S(10).U16(acquisition_config::kAcquisitionReserved), 0);
    EXPECT_EQ(S(10).U16(acquisition_config::kPinTimeout), 0x1111);
  }
}

TEST_F(Configuration, PrepareWithoutDatabaseThrowsItsMessageAndTriesAgainNextTime) {
  const std::filesystem::path file = std::filesystem::path(testing::TempDir()) / "prepare_retry.db";
  // An earlier run may have left the file behind, and then the first call would not fail.
  std::filesystem::remove(file);
  CPropertyDatabase database(file);
  try {
    PrepareConfiguration(&data_, database);
    FAIL() << "no exception";
  } catch (const IdException& error) {
    EXPECT_EQ(error.TextId(), fixed_text::kDatabaseUnavailable);
  }
  // The file appears between two calls on the same object, so the second call succeeds only if the
  // failed one did not count as loaded.
  std::filesystem::copy_file(ShippedDatabase(), file);
  EXPECT_NO_THROW(PrepareConfiguration(&data_, database));
  EXPECT_TRUE(database.IsLoaded());
  std::filesystem::remove(file);
}

TEST_F(Configuration, DeriveGivesTheFlowConstantsOfEachMount) {
  // Hand computation: x = n*D, L = sqrt(x^2 + d^2), a = atan(x/d), T = (L/12)*1e6/c,
  // K = c^2*1e-9*cos(a)/((d/12)*2).
  struct Case {
    std::uint8_t traverses;
    double pathLength;
    double travelTime;
    double coefficient;
  };
  const double d = 2.0, D = 0.5, c = 4860.0;
  // For mount 2, x = 2 * 0.5 = 1 and L = sqrt(1 + 4) = 2.236 in. Then T = 2.236 / 12 * 1e6 / 4860
  // = 38.34 and K = 0.0236196 * 0.8944 / 0.3333 = 0.0634. Mount 0 has no x, so the path equals the
  // spacing and the cosine is 1.
  const Case cases[] = {
      {0, 2.0, (2.0 / 12) * 1e6 / c, c * c * 1e-9 / ((d / 12) * 2)},
      {1, std::hypot(0.5, 2.0), (std::hypot(0.5, 2.0) / 12) * 1e6 / c,
       c * c * 1e-9 * std::cos(std::atan(0.5 / 2.0)) / ((d / 12) * 2)},
      {2, std::hypot(1.0, 2.0), (std::hypot(1.0, 2.0) / 12) * 1e6 / c,
       c * c * 1e-9 * std::cos(std::atan(1.0 / 2.0)) / ((d / 12) * 2)},
      {4, std::hypot(2.0, 2.0), (std::hypot(2.0, 2.0) / 12) * 1e6 / c,
       c * c * 1e-9 * std::cos(std::atan(2.0 / 2.0)) / ((d / 12) * 2)},
  };
  for (const Case& k : cases) {
    Geometry(k.traverses, static_cast<float>(d), static_cast<float>(D), static_cast<float>(c));
    DeriveConfiguration(&data_);
    const SectionView s6 = S(6);
    EXPECT_NEAR(s6.F32(mc::kPathLengthIn), k.pathLength, 1e-5) << int{k.traverses};
    EXPECT_NEAR(s6.F32(mc::kNominalTravelTime), k.travelTime, k.travelTime * 1e-6)
        << int{k.traverses};
    EXPECT_NEAR(s6.F32(mc::kVelocityCoefficient), k.coefficient, k.coefficient * 1e-6)
        << int{k.traverses};
    EXPECT_EQ(s6.U16(mc::kPathTraverses), k.traverses);
    // The limits are 80 and 120 percent of the travel time, cut towards zero: 38.34 gives 30 and
    // 46. The product starts from the float value, as a product taken wholly in double could land
    // on the other side of a whole number.
    EXPECT_EQ(s6.S16(mc::kTravelTimeMin),
              static_cast<std::int16_t>(static_cast<float>(k.travelTime) * 0.8));
    EXPECT_EQ(s6.S16(mc::kTravelTimeMax),
              static_cast<std::int16_t>(static_cast<float>(k.travelTime) * 1.2));
    EXPECT_FLOAT_EQ(s6.F32(mc::kVelocityScale), 1.0f);
    EXPECT_FLOAT_EQ(s6.F32(mc::kInsideDiameterIn), 0.5f);
    EXPECT_FLOAT_EQ(s6.F32(mc::kFlowUnitFactor), 1.0f);
    EXPECT_EQ(s6.Text(mc::kFlowUnitName, 20), "Gal/Sec");
    // The flow unit was set by Geometry, but the totalizer unit was not, so its default is named
    // here. That default counts tens of gallons, hence the ratio 0.1 to a flow in gallons.
    EXPECT_EQ(s6.Text(mc::kTotalizerUnitName, 20), "Gal E1");
    EXPECT_FLOAT_EQ(s6.F32(mc::kTotalizerRatio), 0.1f);
  }
}

TEST_F(Configuration, DeriveBoundsTheDeltaTimeLimits) {
  struct Case {
    float diameter;
    float minFlow;
    float maxFlow;
    std::int16_t low;
    std::int16_t high;
  };
  // The limits stay within 10000 either side of zero and do not close in below 100, so a zero or
  // very small flow range still leaves a usable window.
  for (const Case& c : {Case{0.0f, -5.0f, 5.0f, -10000, 10000},   // no pipe: g = 0
                        Case{0.01f, -1e6f, 1e6f, -10000, 10000},  // tiny pipe, huge flow
                        Case{2.0f, 0.0f, 0.0f, -100, 100},        // no flow range
                        Case{2.0f, -0.2f, 0.2f, -100, 100}}) {
    Geometry(2, 3.0f, c.diameter, 4860.0f);
    // Section 6 exists only once Geometry has prepared the data set, so the flow range has to be
    // written after it.
    S(6).SetF32(mc::kMinFlow, c.minFlow);
    S(6).SetF32(mc::kMaxFlow, c.maxFlow);
    DeriveConfiguration(&data_);
    EXPECT_EQ(S(6).S16(mc::kDeltaTimeLow), c.low) << c.diameter << " " << c.maxFlow;
    EXPECT_EQ(S(6).S16(mc::kDeltaTimeHigh), c.high) << c.diameter << " " << c.maxFlow;
  }
}

TEST_F(Configuration, DeriveSetsTheMassAndDisplayFlagsAndKeepsTheOthers) {
  SetMassUnitSwitch([] { return true; });
  Geometry(0, 2.0f, 0.5f, 4860.0f);
  // Bit 0 is set beforehand to show that deriving changes just bit 1: 0x0001 becomes 0x0003 with a
  // mass unit and goes back to 0x0001 without one.
  S(6).SetU16(mc::kFlags, 0x0001);
  S(9).SetU32(sr::kFlowUnit, 0x12000205);  // Kg/Min
  S(7).SetU16(output_config::kDisplayFlags, 0);
  DeriveConfiguration(&data_);
  EXPECT_EQ(S(6).U16(mc::kFlags), 0x0003);
  EXPECT_EQ(S(10).U16(acquisition_config::kAcquisitionFlags) & 0x20, 0x20);
  EXPECT_EQ(S(6).Text(mc::kFlowUnitName, 20), "Kg/Min");

  // The second pass runs on the flags left by the first, since deriving must clear a bit that no
  // longer applies as well as set one that does.
  S(9).SetU32(sr::kFlowUnit, 0x12000201);
  S(7).SetU16(output_config::kDisplayFlags, 1);
  DeriveConfiguration(&data_);
  EXPECT_EQ(S(6).U16(mc::kFlags), 0x0001);
  EXPECT_EQ(S(10).U16(acquisition_config::kAcquisitionFlags) & 0x20, 0);
}

TEST_F(Configuration, DeriveRefusesAGeometryWithoutSpacingOrSoundSpeedAndWritesNothing) {
  struct Case {
    float spacing;
    float soundSpeed;
  };
  // NaN compares false with everything, so a check for values at or below zero would let it
  // through; infinity passes such a check as well.
  for (const Case& c : {Case{0.0f, 4860.0f}, Case{2.0f, 0.0f}, Case{-1.0f, 4860.0f},
                        Case{NAN, 4860.0f}, Case{2.0f, INFINITY}}) {
    Geometry(2, c.spacing, 0.5f, c.soundSpeed);
    const std::vector<std::uint8_t> before = data_.Bytes(6);
    EXPECT_FALSE(CanDeriveConfiguration(&data_)) << c.spacing << " " << c.soundSpeed;
    try {
      DeriveConfiguration(&data_);
      ADD_FAILURE() << "derived " << c.spacing << " " << c.soundSpeed;
    } catch (const IdException& error) {
      EXPECT_EQ(error.TextId(), fixed_text::kGeometryIncomplete);
    }
    // The refusal comes before the first write, so section 6 is never left half derived.
    EXPECT_EQ(data_.Bytes(6), before);
  }
  // The same mount with usable numbers is accepted, which shows that the refusals above come from
  // the spacing and the sound speed.
  Geometry(2, 2.0f, 0.5f, 4860.0f);
  EXPECT_TRUE(CanDeriveConfiguration(&data_));
}

TEST_F(Configuration, SnapshotPutsBackChangedCreatedAndReplacedSections) {
  // The two sections cover different paths: 9 has its full size and is rewritten by the reset,
  // while 6 is too short and gets replaced. Sections 4, 7 and 10 do not exist yet and are created.
  data_.Put(9, std::vector<std::uint8_t>(256, 0x42));
  data_.Put(6, std::vector<std::uint8_t>(100, 0x17));
  // Has to be taken before Prepare, as it records the contents to go back to and which sections
  // were absent.
  SectionSnapshot snapshot = SectionSnapshot::All(&data_);
  Prepare();
  snapshot.Restore();
  EXPECT_EQ(data_.Bytes(9), std::vector<std::uint8_t>(256, 0x42));
  EXPECT_EQ(data_.Bytes(6), std::vector<std::uint8_t>(100, 0x17));
  // A section that was created is not removed again. Its record can still be found but is empty
  // and invalid, and sealing it must not turn it into a valid one.
  for (int created : {4, 7, 10}) {
    EXPECT_TRUE(data_.Bytes(created).empty()) << created;
    EXPECT_FALSE(IsValidFileRecord(data_.FindSection(created))) << created;
    SealFileRecord(data_.FindSection(created));  // as the host does before a download
    EXPECT_FALSE(IsValidFileRecord(data_.FindSection(created))) << created;
  }
  EXPECT_EQ(CSysAuxCfgSection(&data_).Access(SectionAccess::kExisting), nullptr);
}

TEST(SectionView, FieldsAtOddOffsetsOfAnUnalignedBufferAndNothingPastTheEnd) {
  // The view covers storage bytes 1 to 31, so its own offsets run from 0 to 30. Bytes 0 and 32 lie
  // just outside and must still be 0 at the end.
  std::vector<std::uint8_t> storage(40, 0);
  SectionView view(std::span<std::uint8_t>(storage.data() + 1, 31));
  view.SetU32(31, 0x12345678);  // past the end: dropped
  EXPECT_EQ(view.U32(31), 0u);
  view.SetUnit(3, {kInches, 2.5f});
  EXPECT_EQ(view.Unit(3).code, kInches);
  EXPECT_FLOAT_EQ(view.Unit(3).value, 2.5f);
  // Eight bytes from offset 23 end at 30, the last byte of the view, so this write just fits. The
  // one at 24 is dropped whole rather than cut.
  view.SetF64(23, 1.25);
  EXPECT_DOUBLE_EQ(view.F64(23), 1.25);
  view.SetF64(24, 9.0);  // would reach byte 32
  EXPECT_DOUBLE_EQ(view.F64(23), 1.25);
  // The text fills all four bytes of its field with no room for a closing zero, so reading has to
  // stop at the field width.
  view.SetText(5, 4, "Gal/Min");
  EXPECT_EQ(view.Text(5, 4), "Gal/");
  EXPECT_EQ(storage[0], 0);
  EXPECT_EQ(storage[32], 0);
}

namespace {

// Takes one section type through three states: absent, too short, and longer than needed. Access
// to an existing section never creates or repairs; access with creation does both, but leaves a
// section that is long enough alone.
template <class Section>
void CheckAccessor(FakeHmiData& data) {
  const int id = Section::kFileId;
  const std::size_t minimum = Section::kMinimumBytes;
  data.sections.erase(id);
  EXPECT_TRUE(AccessSection<Section>(&data, SectionAccess::kExisting).IsNull()) << id;
  const SectionView created = AccessSection<Section>(&data, SectionAccess::kCreate);
  EXPECT_EQ(created.Size(), minimum) << id;
  EXPECT_EQ(data.FindSection(id)->Version(), Section::kVersion) << id;

  // For a minimum of 2 bytes this is an empty payload, which must count as too short as well.
  data.Put(id, std::vector<std::uint8_t>(minimum - 2, 0x77), 9);  // too short: replaced
  EXPECT_TRUE(AccessSection<Section>(&data, SectionAccess::kExisting).IsNull()) << id;
  EXPECT_EQ(data.Bytes(id).size(), minimum - 2) << id;
  EXPECT_EQ(AccessSection<Section>(&data, SectionAccess::kCreate).Size(), minimum) << id;
  EXPECT_EQ(data.Bytes(id), std::vector<std::uint8_t>(minimum, 0)) << id;

  data.Put(id, std::vector<std::uint8_t>(minimum + 10, 0x77), 9);  // long enough: kept
  const SectionView kept = AccessSection<Section>(&data, SectionAccess::kCreate);
  EXPECT_EQ(kept.Size(), minimum + 10) << id;
  EXPECT_EQ(kept.U8(minimum + 9), 0x77) << id;
  // The odd version 9 survives, so a kept section is not stamped with the version of its type.
  EXPECT_EQ(data.FindSection(id)->Version(), 9) << id;
}

}  // namespace

TEST(SectionAccessors, EachSectionByItsIdSizeAndVersion) {
  FakeHmiData data;
  CheckAccessor<CSysAuxCfgSection>(data);    // 4: 40 bytes, version 2
  CheckAccessor<CSysAuxParamSection>(data);  // 5: 22, 1
  CheckAccessor<CSysConfigSection>(data);    // 6: 160, 1
  CheckAccessor<CSysOutputSection>(data);    // 7: 52, 1
  CheckAccessor<CUserDataSection>(data);     // 9: 256, 1
  CheckAccessor<CSysParamSection>(data);     // 10: 56, 1
  CheckAccessor<CSetpointSection>(data);     // 14: 248, 1
  CheckAccessor<CControlListSection>(data);  // 15: 2, 2
  static_assert(CSetpointSection::kMinimumBytes == 248 && CControlListSection::kVersion == 2);
}
