// The two steps around every editing session of the fixed-transducer plug-in: preparing
// the data set before an editor opens, and deriving the instrument's dependent values
// (section 6) from the set-up record (section 9) after the operator accepted.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "comm/flash_file_record.h"
#include "config/quorin_hmi_plugin.h"
#include "plugins/fixed/property_database.h"

// Binds translation, loads the property database (IdException 18053 when it cannot be
// opened), resets a foreign or invalid set-up record and creates the sections every editor
// needs with their defaults.
void PrepareConfiguration(IQuorinHmiData* data,
                          CPropertyDatabase& database = ProcessPropertyDatabase());

// Whether the set-up record's geometry gives finite flow constants: a transducer spacing
// and a fluid sound speed above 0.
bool CanDeriveConfiguration(IQuorinHmiData* data);

// Fills the derived fields of section 6 from section 9. Refuses, without writing
// anything, a geometry the constants cannot be computed from (IdException with the
// "spacing and sound speed" text).
void DeriveConfiguration(IQuorinHmiData* data);

// Copies of a data set's sections, to put back what a step changed when the operator
// does not go on with it (a cancelled editor, a refused file).
class SectionSnapshot {
 public:
  static constexpr int kAllSections = -1;

  // Copies the sections of `ids` (every section 0 to 19 with kAllSections).
  SectionSnapshot(IQuorinHmiData* data, std::vector<int> ids);
  static SectionSnapshot All(IQuorinHmiData* data);

  // Puts every copied section back; a section that was missing becomes an empty record
  // that is no valid instrument file: accessors treat it as missing, downloads skip it.
  void Restore();

 private:
  IQuorinHmiData* data_;
  std::vector<std::pair<int, FlashFileRecordPtr>> sections_;
};

// The sections the prepare step may change.
inline const std::vector<int> kPreparedSections = {4, 6, 7, 9, 10};
