/*
 * Reads five property tables from an SQLite file into maps keyed by id, then serves choice lists
 * and single records from memory. EnsureLoaded does the reading and has to run before the lookups;
 * until then the lists hold just their fixed entries, the finds fail and the counts are 0. The
 * database is open only during that load. One mutex guards the path, the loaded flag and the maps,
 * so members can be called from several threads.
 */
#include "plugins/fixed/property_database.h"

#include <sqlite3.h>

#include <memory>

#include "plugins/fixed/fixed_host.h"
#include "plugins/fixed/fixed_strings.h"
#include "toolkit/id_exception.h"
#include "toolkit/translated_strings.h"

namespace {

// Both limits count bytes of the UTF-8 text: a 63-byte name keeps its first 50 bytes.
constexpr std::size_t kNameChars = 50;
constexpr std::size_t kAbbreviationChars = 20;

// sqlite3_close refuses while a statement of the connection is still open, so statements have to
// be finalized before this runs. LoadTable sees to that by keeping its statement in a local owner.
struct CloseDatabase {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using Database = std::unique_ptr<sqlite3, CloseDatabase>;

struct FinalizeStatement {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// Column values as the original columns hold them: NULL reads as 0 or an empty text, a
// text longer than its column is cut.
std::string Text(sqlite3_stmt* row, int column, std::size_t limit) {
  // The pointer belongs to SQLite and lasts only until the next step or finalize, hence the copy
  // below. The text is fetched before its length, so that sqlite3_column_bytes reports the size of
  // the converted UTF-8 form.
  const unsigned char* text = sqlite3_column_text(row, column);
  if (!text) return {};
  std::string value(reinterpret_cast<const char*>(text),
                    static_cast<std::size_t>(sqlite3_column_bytes(row, column)));
  if (value.size() > limit) value.resize(limit);
  return value;
}
std::int32_t Int(sqlite3_stmt* row, int column) { return sqlite3_column_int(row, column); }
double Real(sqlite3_stmt* row, int column) { return sqlite3_column_double(row, column); }

// Runs a fixed query and inserts each row by its id (the first row of an id is kept). A
// query that fails, or a table that stops reading part-way, leaves the map as it got.
template <class Record, class ReadRow>
void LoadTable(sqlite3* db, const char* query, std::map<std::int32_t, Record>& map, ReadRow read) {
  // Starts from an empty map, so a load that was cut short by an exception and is run again does
  // not mix old rows with new ones.
  map.clear();
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, query, -1, &raw, nullptr) != SQLITE_OK) return;
  // Takes ownership before the first step, so the statement is finalized even when reading a row
  // throws.
  const Statement statement(raw);
  while (sqlite3_step(raw) == SQLITE_ROW) {
    Record record = read(raw);
    // The key is taken from column 0, so every query passed in must select its id first.
    const std::int32_t id = Int(raw, 0);
    map.emplace(id, std::move(record));
  }
}

Database OpenReadOnly(const std::filesystem::path& file) {
  std::error_code ec;
  // An absolute path never reads as a "file:" address, whatever the library's defaults.
  const std::filesystem::path path = std::filesystem::absolute(file, ec);
  if (ec || !std::filesystem::is_regular_file(path, ec)) return nullptr;
  sqlite3* raw = nullptr;
  // Without the create flag a missing file is an error and not a new empty database. NOMUTEX drops
  // SQLite's own locking, which is enough here because the connection stays within one
  // EnsureLoaded call on one thread.
  const int rc =
      sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  // Owned before the result is checked, because SQLite usually hands out a handle even when
  // opening fails, and that handle must be closed too.
  Database db(raw);
  if (rc != SQLITE_OK) return nullptr;
  // Opening is lazy: a file that is no database fails only here.
  if (sqlite3_exec(raw, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) !=
      SQLITE_OK)
    return nullptr;
  return db;
}

}  // namespace

std::filesystem::path PropertyDatabasePath() {
  return OwnModulePath().parent_path() / kPropertyDatabaseFile;
}

CPropertyDatabase::CPropertyDatabase(std::filesystem::path path) : path_(std::move(path)) {}

// The lock is held for the whole load, so callers arriving together wait and then find the data
// ready. If the file cannot be opened, the exception leaves loaded_ false and the next call tries
// again.
void CPropertyDatabase::EnsureLoaded() {
  std::lock_guard lock(mutex_);
  if (loaded_) return;
  const std::filesystem::path file = path_.empty() ? PropertyDatabasePath() : path_;
  const Database db = OpenReadOnly(file);
  if (!db) throw IdException(fixed_text::kDatabaseUnavailable, "cannot open " + file.string());
  sqlite3* d = db.get();
  // The column numbers in each reader follow the order of its SELECT list, and the braces fill the
  // record's fields in their declared order. Changing a query means changing all three together;
  // here column 3 is the correction coefficient and column 7 the travel time.
  LoadTable(d,
            "SELECT TransducerID, TransducerName, TransducerAbbrvName, TransducerCorrCoef, "
            "TransducerSoundSpeed, "
            "TransducerAngle, TransducerOffset, TransducerTravelTime FROM TransducerProperties",
            transducers_, [](sqlite3_stmt* r) {
              return CfgDb::CXdcrPropertiesAccessor{Int(r, 0),
                                                    Text(r, 1, kNameChars),
                                                    Text(r, 2, kAbbreviationChars),
                                                    Real(r, 3),
                                                    Real(r, 4),
                                                    Real(r, 5),
                                                    Real(r, 6),
                                                    Real(r, 7)};
            });
  // Column 3 is the mount here and is read as an integer, which moves the correction coefficient
  // to column 4.
  LoadTable(d,
            "SELECT TransducerID, TransducerName, TransducerAbbrvName, TransducerMount, "
            "TransducerCorrCoef, "
            "TransducerSpacing, TransducerPipeDiameter, TransducerTravelTime FROM "
            "TransducerPropertiesFixed",
            fixedTransducers_, [](sqlite3_stmt* r) {
              return CfgDb::CXdcrFixedPropertiesAccessor{Int(r, 0),
                                                         Text(r, 1, kNameChars),
                                                         Text(r, 2, kAbbreviationChars),
                                                         Int(r, 3),
                                                         Real(r, 4),
                                                         Real(r, 5),
                                                         Real(r, 6),
                                                         Real(r, 7)};
            });
  LoadTable(
      d,
      "SELECT PipeID, PipeName, PipeAbbrvName, PipeSoundSpeed, PipeRoughness FROM PipeProperties",
      pipes_, [](sqlite3_stmt* r) {
        return CfgDb::CPipePropertiesAccessor{Int(r, 0), Text(r, 1, kNameChars),
                                              Text(r, 2, kAbbreviationChars), Real(r, 3),
                                              Real(r, 4)};
      });
  LoadTable(d,
            "SELECT LinerID, LinerName, LinerAbbrvName, LinerSoundSpeed, LinerRoughness FROM "
            "LinerProperties",
            liners_, [](sqlite3_stmt* r) {
              return CfgDb::CLinerPropertiesAccessor{Int(r, 0), Text(r, 1, kNameChars),
                                                     Text(r, 2, kAbbreviationChars), Real(r, 3),
                                                     Real(r, 4)};
            });
  LoadTable(d,
            "SELECT FluidID, FluidName, FluidAbbrvName, FluidSoundSpeed, FluidAbsViscosity, "
            "FluidHeatCapacity, "
            "FluidSpecGravity FROM FluidProperties",
            fluids_, [](sqlite3_stmt* r) {
              return CfgDb::CFluidPropertiesAccessor{Int(r, 0),
                                                     Text(r, 1, kNameChars),
                                                     Text(r, 2, kAbbreviationChars),
                                                     Real(r, 3),
                                                     Real(r, 4),
                                                     Real(r, 5),
                                                     Real(r, 6)};
            });
  // Set once all five tables were tried, whatever each query gave: a table that could not be read
  // stays empty and is not read again.
  loaded_ = true;
}

// Takes effect only before a successful load; afterwards the new path is ignored and the records
// stay. An empty path selects the default file.
void CPropertyDatabase::UseFile(std::filesystem::path path) {
  std::lock_guard lock(mutex_);
  if (!loaded_) path_ = std::move(path);
}

bool CPropertyDatabase::IsLoaded() const {
  std::lock_guard lock(mutex_);
  return loaded_;
}

// The map yields the records in ascending id order, and the translated custom entry follows them
// with id 1.
std::vector<PropertyChoice> CPropertyDatabase::FixedTransducerChoices() const {
  std::lock_guard lock(mutex_);
  std::vector<PropertyChoice> choices;
  for (const auto& [id, record] : fixedTransducers_)
    choices.emplace_back(record.TransducerName, id);
  choices.emplace_back(GetTranslatedString(fixed_text::kCustom), 1);
  return choices;
}

std::vector<PropertyChoice> CPropertyDatabase::TransducerChoices() const {
  std::lock_guard lock(mutex_);
  std::vector<PropertyChoice> choices;
  for (const auto& [id, record] : transducers_) choices.emplace_back(record.TransducerName, id);
  return choices;
}

std::vector<PropertyChoice> CPropertyDatabase::FluidChoices() const {
  std::lock_guard lock(mutex_);
  std::vector<PropertyChoice> choices;
  for (const auto& [id, record] : fluids_) choices.emplace_back(record.FluidName, id);
  choices.emplace_back(GetTranslatedString(fixed_text::kOther), 1);
  return choices;
}

// The second value is a code and not the position in the list: W carries 4 although it sits at
// index 2, or at index 3 with the inline entry. Uses no member data, so it needs neither the lock
// nor a load.
std::vector<PropertyChoice> CPropertyDatabase::MountChoices(bool withInline) {
  std::vector<PropertyChoice> choices;
  if (withInline) choices.emplace_back("I", 0);
  choices.emplace_back("Z", 1);
  choices.emplace_back("V", 2);
  choices.emplace_back("W", 4);
  return choices;
}

// Copies the record while the lock is held, so the caller's copy does not depend on the map. For
// an unknown id `out` is left as it was.
bool CPropertyDatabase::FindFixedTransducer(std::int32_t id,
                                            CfgDb::CXdcrFixedPropertiesAccessor& out) const {
  std::lock_guard lock(mutex_);
  const auto it = fixedTransducers_.find(id);
  if (it == fixedTransducers_.end()) return false;
  out = it->second;
  return true;
}

bool CPropertyDatabase::FindFluid(std::int32_t id, CfgDb::CFluidPropertiesAccessor& out) const {
  std::lock_guard lock(mutex_);
  const auto it = fluids_.find(id);
  if (it == fluids_.end()) return false;
  out = it->second;
  return true;
}

std::size_t CPropertyDatabase::PipeCount() const {
  std::lock_guard lock(mutex_);
  return pipes_.size();
}

std::size_t CPropertyDatabase::LinerCount() const {
  std::lock_guard lock(mutex_);
  return liners_.size();
}

// Built on the first call, which is thread-safe for a local static, and shared by the whole
// module. Construction opens no file; that waits for EnsureLoaded, which leaves time to call
// UseFile.
CPropertyDatabase& ProcessPropertyDatabase() {
  static CPropertyDatabase database;
  return database;
}
