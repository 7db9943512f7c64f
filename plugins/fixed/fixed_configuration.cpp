/*
 * Prepares a data set for editing, derives the instrument's constants from the set-up record, and
 * can put sections back as they were. Preparation creates the sections that derivation later
 * expects to exist. Derivation turns the pipe and transducer geometry into travel time, velocity
 * coefficient and limits, and writes section 6 only after all of them have proved storable.
 * Snapshots work independently of both, on copies of whole records.
 */
#include "plugins/fixed/fixed_configuration.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "plugins/fixed/engineering_units.h"
#include "plugins/fixed/fixed_host.h"
#include "plugins/fixed/fixed_sections.h"
#include "plugins/fixed/fixed_strings.h"
#include "toolkit/id_exception.h"

namespace {

using namespace unit_code;

constexpr int kSectionCount = 20;

// A value stored into a 16-bit field: truncated toward zero, low 16 bits. Nothing for a
// value no 32-bit integer holds (its conversion would be undefined).
std::optional<std::int16_t> Field16(double value) {
  // The bounds apply to the value before truncation, so -2147483648.5 still passes. A value above
  // 32767 keeps its bits but reads back negative: 40000 is stored as -25536.
  if (!std::isfinite(value) || value <= -2147483649.0 || value >= 2147483648.0) return std::nullopt;
  return static_cast<std::int16_t>(
      static_cast<std::uint16_t>(static_cast<std::int32_t>(value) & 0xFFFF));
}

float Converted(UnitValue value, std::uint32_t target) { return ConvertTo(value, target).value; }

// Path length is in inches, travel time in microseconds, and the coefficient is the velocity in
// feet per second for one nanosecond of delta time.
struct Geometry {
  double pathLength = 0;
  double travelTime = 0;
  double coefficient = 0;
  unsigned traverses = 0;
};

// The path geometry of section 9, or nothing when it gives no finite constants.
std::optional<Geometry> PathGeometry(const SectionView& s9) {
  using namespace setup_record;
  const double d = Converted(s9.Unit(kTransducerSpacing), kInches);
  const double diameter = Converted(s9.Unit(kInsideDiameter), kInches);
  const double c = Converted(s9.Unit(kFluidSoundSpeed), kFeetPerSecond);
  Geometry g;
  g.traverses = s9.U8(kMountTraverses);
  // Written as negated comparisons so that a NaN is refused too. Both values are divisors below.
  if (!(d > 0) || !(c > 0)) return std::nullopt;
  double angle = 0;
  g.pathLength = d;
  // With traverses, the path is the hypotenuse of the distance across the pipe and the spacing
  // along it. Example: 2 traverses of 4 inches and a spacing of 6 give x = 8, path 10 and cosine
  // 0.6; at 5000 ft/s that is about 166.67 microseconds and a coefficient of 0.015. With 0
  // traverses the path is the spacing itself and the cosine is 1.
  if (g.traverses != 0) {
    const double x = g.traverses * diameter;
    g.pathLength = std::sqrt(x * x + d * d);
    angle = std::atan(x / d);
  }
  g.travelTime = (g.pathLength / 12.0) * 1000000.0 / c;
  g.coefficient = c * c * 1e-9 * std::cos(angle) / ((d / 12.0) * 2.0);
  // The inside diameter is not checked above, so a NaN or infinite one shows up here.
  if (!std::isfinite(g.pathLength) || !std::isfinite(g.travelTime) ||
      !std::isfinite(g.coefficient)) {
    return std::nullopt;
  }
  return g;
}

void Refuse() {
  throw IdException(fixed_text::kGeometryIncomplete, "flow constants not computable");
}

}  // namespace

bool IsValidSetupRecord(const SectionView& record) {
  using namespace setup_record;
  // The size is tested first because the reads after it need a full record. Owner, state and size
  // field must then all match.
  if (record.Size() < kRecordBytes) return false;
  const auto id = platform::GuidToBytes(kFixedPluginId);
  return std::memcmp(record.Bytes().data() + kOwnerId, id.data(), id.size()) == 0 &&
         record.U32(kRecordState) == 0 && record.U32(kRecordSize) == kRecordBytes;
}

void ResetSetupRecord(SectionView& record) {
  using namespace setup_record;
  // A section too short for the record is left untouched rather than written past its end.
  if (record.Size() < kRecordBytes) return;
  std::memset(record.Bytes().data(), 0, kRecordBytes);
  const auto id = platform::GuidToBytes(kFixedPluginId);
  std::memcpy(record.Bytes().data() + kOwnerId, id.data(), id.size());
  record.SetU32(kRecordState, 0);
  record.SetU32(kRecordSize, kRecordBytes);
  record.SetU16(kUnitSystem, 0);
  record.SetU32(kTransducerTypeId, 1);
  record.SetU8(kMountTraverses, 255);
  // Spacing and sound speed start at 0, so a fresh record cannot be derived from until the
  // operator has entered both.
  record.SetUnit(kTransducerSpacing, {kInches, 0.0f});
  record.SetUnit(kInsideDiameter, {kInches, 0.0f});
  record.SetUnit(kPipeRoughness, {kInches, 0.0001f});
  record.SetUnit(kFluidSoundSpeed, {kFeetPerSecond, 0.0f});
  record.SetU32(kFlowUnit, kFlowKind);
  record.SetU32(kTotalizerUnit, kTotalizerKind);
}

void PrepareConfiguration(IQuorinHmiData* data, CPropertyDatabase& database) {
  BindFixedTranslation();
  // Loading comes before the first section access, so a database that cannot be opened leaves the
  // data set unchanged.
  database.EnsureLoaded();

  SectionView s9 = AccessSection<CUserDataSection>(data, SectionAccess::kCreate);
  if (!IsValidSetupRecord(s9)) ResetSetupRecord(s9);

  using namespace acquisition_config;
  SectionView s10 = AccessSection<CSysParamSection>(data, SectionAccess::kExisting);
  // Looking for an existing section first tells a new one from a stored one. Defaults go only into
  // new sections, so the operator's earlier settings survive.
  if (s10.IsNull()) {
    s10 = AccessSection<CSysParamSection>(data, SectionAccess::kCreate);
    s10.SetU16(kAcquisitionBufferSize, 1000);
    s10.SetU16(kPinTimeout, 2);
  }
  s10.SetU16(kAcquisitionReserved, 0);
  const std::uint16_t buffer = s10.U16(kAcquisitionBufferSize);
  // Sizes from 500 to 2000 inclusive are kept. Anything else, including one from a stored section,
  // goes back to 1000.
  if (buffer < 500 || buffer > 2000) s10.SetU16(kAcquisitionBufferSize, 1000);

  if (AccessSection<CSysConfigSection>(data, SectionAccess::kExisting).IsNull()) {
    using namespace measurement_config;
    SectionView s6 = AccessSection<CSysConfigSection>(data, SectionAccess::kCreate);
    s6.SetU16(kCoarseSamplingRate, 2);
    s6.SetU16(kFineSamplingRate, 4);
    s6.SetU16(kHistoricalDataType, 2);
    s6.SetU16(kHistoricalAverageTime, 100);
  }
  if (AccessSection<CSysAuxCfgSection>(data, SectionAccess::kExisting).IsNull())
    AccessSection<CSysAuxCfgSection>(data, SectionAccess::kCreate);
  if (AccessSection<CSysOutputSection>(data, SectionAccess::kExisting).IsNull()) {
    AccessSection<CSysOutputSection>(data, SectionAccess::kCreate)
        .SetU16(output_config::kDisplayFlags, 1);
  }
}

bool CanDeriveConfiguration(IQuorinHmiData* data) {
  const SectionView s9 = AccessSection<CUserDataSection>(data, SectionAccess::kExisting);
  return !s9.IsNull() && PathGeometry(s9).has_value();
}

void DeriveConfiguration(IQuorinHmiData* data) {
  using namespace measurement_config;
  namespace sr = setup_record;
  const SectionView s9 = AccessSection<CUserDataSection>(data, SectionAccess::kCreate);
  SectionView s6 = AccessSection<CSysConfigSection>(data, SectionAccess::kExisting);
  // Refuse always throws, so the code after each such check can rely on the sections and values
  // being there.
  if (s9.IsNull() || s6.IsNull()) Refuse();
  const std::optional<Geometry> geometry = PathGeometry(s9);
  if (!geometry) Refuse();

  const std::uint32_t flowUnit = s9.U32(sr::kFlowUnit);
  const std::uint32_t totalizerUnit = s9.U32(sr::kTotalizerUnit);
  // This is the number of flow units in one gallon per second: 60 for Gal/Min. With a totalizer in
  // Gal E1 the ratio below is then 0.1 / 60, about 0.00167.
  const float flowUnitFactor = Converted({kGallonsPerSecond, 1.0f}, flowUnit);
  const float totalizerRatio = Converted({kGallonsE0, 1.0f}, totalizerUnit) / flowUnitFactor;
  const float nominal = static_cast<float>(geometry->travelTime);
  const float coefficient = static_cast<float>(geometry->coefficient);
  const float insideDiameterIn = Converted(s9.Unit(sr::kInsideDiameter), kInches);

  // Delta-time limits: the flow (gallons per second) of one nanosecond of delta time.
  const double v = Converted({kFeetPerSecond, coefficient}, kMetresPerSecond);
  // r is the pipe radius in metres. 3141.59 is pi times the 1000 litres of a cubic metre, so the
  // product below is the litres in one metre of pipe, or the flow in litres per second at 1 m/s.
  const double r = Converted({kInches, insideDiameterIn}, kMetres) / 2.0;
  const double q =
      Converted({kLitresPerSecond, static_cast<float>(r * 3141.59 * r)}, kGallonsPerSecond);
  const double g = v * q;
  double low = -10000;
  double high = 10000;
  // An inside diameter of 0 makes g 0; the limits then stay at their widest and nothing is divided
  // by it.
  if (g > 1e-9) {
    const double fmax = Converted({flowUnit, s6.F32(kMaxFlow)}, kGallonsPerSecond);
    const double fmin = Converted({flowUnit, s6.F32(kMinFlow)}, kGallonsPerSecond);
    // The flow range gets a 20 % margin, reaches at least 100 and is capped at 10000 either way.
    // Example: g = 0.05 with flows from 0 to 50 gallons per second gives high 1200 and low -100.
    // The quotient must stay the first argument: std::max and std::min then pass a NaN on to the
    // checks below.
    high = std::max(fmax * 1.2 / g, 100.0);
    low = std::min(fmin * 1.2 / g, -100.0);
    if (!(low >= -10000)) low = -10000;  // also a NaN from a flow that is not a number
    if (!(high <= 10000)) high = 10000;
  }
  // The travel time window is 20 % either side of nominal: 166.67 gives 133 to 200 after
  // truncation.
  const auto travelMin = Field16(static_cast<double>(nominal) * 0.8);
  const auto travelMax = Field16(static_cast<double>(nominal) * 1.2);
  const auto deltaLow = Field16(low);
  const auto deltaHigh = Field16(high);
  // Last check before writing; it also guards the dereferences of the four optionals further down.
  if (!travelMin || !travelMax || !deltaLow || !deltaHigh || !std::isfinite(totalizerRatio))
    Refuse();

  // Everything is computed: write it all.
  s6.SetF32(kInsideDiameterIn, insideDiameterIn);
  s6.SetF32(kPipeRoughnessIn, Converted(s9.Unit(sr::kPipeRoughness), kInches));
  s6.SetF32(kFluidViscosityCp, s9.Unit(sr::kFluidViscosity).value);
  s6.SetF32(kFluidSpecificGravity, static_cast<float>(s9.F64(sr::kSpecificGravity)));
  s6.SetF32(kFlowUnitFactor, flowUnitFactor);
  const std::uint16_t flags = s6.U16(kFlags);
  // Only the mass-flow bit changes; the other flags keep their stored values.
  s6.SetU16(kFlags, IsMassUnit(flowUnit) ? flags | kFlagMassFlow : flags & ~kFlagMassFlow);
  s6.SetF32(kTotalizerRatio, totalizerRatio);
  s6.SetText(kFlowUnitName, kUnitNameBytes, UnitName(flowUnit));
  s6.SetText(kTotalizerUnitName, kUnitNameBytes, UnitName(totalizerUnit));
  s6.SetU16(kPathTraverses, static_cast<std::uint16_t>(geometry->traverses));
  s6.SetF32(kNominalTravelTime, nominal);
  // Offset 0 and scale 1 are neutral values, so each derivation discards whatever was stored in
  // these two fields.
  s6.SetF32(kDeltaTimeOffset, 0.0f);
  s6.SetF32(kVelocityCoefficient, coefficient);
  s6.SetF32(kVelocityScale, 1.0f);
  s6.SetF32(kPathLengthIn, static_cast<float>(geometry->pathLength));
  s6.SetS16(kTravelTimeMin, *travelMin);
  s6.SetS16(kTravelTimeMax, *travelMax);
  s6.SetS16(kDeltaTimeLow, *deltaLow);
  s6.SetS16(kDeltaTimeHigh, *deltaHigh);

  SectionView s10 = AccessSection<CSysParamSection>(data, SectionAccess::kExisting);
  const SectionView s7 = AccessSection<CSysOutputSection>(data, SectionAccess::kExisting);
  // These sections are optional here: if either is missing, the flag is left alone and the
  // derivation still succeeds.
  if (!s10.IsNull() && !s7.IsNull()) {
    using namespace acquisition_config;
    const std::uint16_t acquisition = s10.U16(kAcquisitionFlags);
    s10.SetU16(kAcquisitionFlags, s7.U16(output_config::kDisplayFlags) == 0
                                      ? acquisition | kFlagNothingDisplayed
                                      : acquisition & ~kFlagNothingDisplayed);
  }
}

SectionSnapshot::SectionSnapshot(IQuorinHmiData* data, std::vector<int> ids) : data_(data) {
  if (!data_) return;
  // kAllSections counts only as the sole id; mixed with others it would be looked up as an
  // ordinary section number.
  if (ids.size() == 1 && ids.front() == kAllSections) {
    ids.clear();
    for (int id = 0; id < kSectionCount; ++id) ids.push_back(id);
  }
  for (int id : ids) {
    const FlashFileRecord* record = data_->FindSection(id);
    // The record itself is copied, so later edits to the data set do not reach the snapshot. A
    // null entry remembers that the section did not exist.
    sections_.emplace_back(id, record ? std::make_shared<FlashFileRecord>(*record) : nullptr);
  }
}

SectionSnapshot SectionSnapshot::All(IQuorinHmiData* data) {
  return SectionSnapshot(data, {kAllSections});
}

void SectionSnapshot::Restore() {
  if (!data_) return;
  // Only sections named at construction are touched. One that was missing then and is still
  // missing now needs nothing.
  for (auto& [id, record] : sections_) {
    if (record) {
      data_->SetSection(record.get(), SectionCheck::kKeep);
    } else if (data_->FindSection(id)) {
      // The data set cannot drop a section: an empty one without its header mark is seen
      // by no accessor, never resealed and never sent to the instrument.
      if (FlashFileRecord* withdrawn = data_->CreateSection(id, 0, 0))
        withdrawn->SetWord(quorin::kOffRecordMagic, 0);
    }
  }
}
