// The property database as the plug-in reads it: a catalogue of the test's own (the
// shipped file has no fixed transducers), a missing file, a missing table, a repeated id,
// and the file delivered beside the plug-in.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "plugins/fixed/fixed_host.h"
#include "plugins/fixed/fixed_strings.h"
#include "plugins/fixed/property_database.h"
#include "toolkit/id_exception.h"

namespace {

namespace fs = std::filesystem;

// The catalogue's tables, without their CHECK clauses, so that rows the shipped file could
// never hold reach the reader.
std::string Schema() {
  // If the script cannot be read, this gives an empty string, and the statements that follow it
  // then fail inside MakeDatabase for want of their tables.
  std::ifstream in(fs::path(QUORIN_SOURCE_DIR) / "plugins/fixed/tests/data/unchecked_schema.sql");
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The rows are out of id order and 1000 comes twice, which tests both the sorting and which
// duplicate wins. The second 1000 has a sound speed of 1, so it cannot pass for the first.
constexpr const char* kFluids = R"sql(
INSERT INTO FluidProperties VALUES (1001, 'Test fluid B', 'B', 4000, 2.0, 1, 0.9);
INSERT INTO FluidProperties VALUES (1000, 'Test fluid A', 'A', 4800, 1.0, 1, 1.0);
INSERT INTO FluidProperties VALUES (1000, 'Test fluid A again', 'A2', 1, 1, 1, 1);
)sql";

// Row 1001 carries the edge cases: a name and an abbreviation longer than their columns, and a
// NULL spacing.
constexpr const char* kPlaceholderTransducers = R"sql(
INSERT INTO TransducerPropertiesFixed VALUES (1002, 'Test cell Z 1.000 in', 'Z1', 1, 0, 1.5, 1.0, 0);
INSERT INTO TransducerPropertiesFixed VALUES (1000, 'Test cell I 0.250 in', 'I', 0, 0, 2.0, 0.25, 0);
INSERT INTO TransducerPropertiesFixed VALUES (1001, 'Test cell V 0.500 in with a name longer than fifty characters',
  'V0.5 abbreviation too long', 2, 0, NULL, 0.5, 0);
)sql";

fs::path MakeDatabase(const std::string& name, const std::string& sql) {
  // SQLite would open a file left by an earlier run, and creating the same tables again would
  // fail.
  const fs::path file = fs::path(testing::TempDir()) / name;
  fs::remove(file);
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
      << (error ? error : "");
  // The message is allocated by SQLite and has to be released with its own function; a null
  // pointer is accepted.
  sqlite3_free(error);
  sqlite3_close(db);
  return file;
}

std::vector<std::int32_t> Ids(const std::vector<PropertyChoice>& choices) {
  std::vector<std::int32_t> ids;
  for (const auto& choice : choices) ids.push_back(choice.second);
  return ids;
}

}  // namespace

TEST(PropertyDatabase, CachesTheTablesInIdOrderWithTheirExtraEntries) {
  // This test compares the texts "Custom" and "Other". The tests below look only at ids and
  // counts, so they install no strings.
  InstallFixedStrings();
  CPropertyDatabase database(
      MakeDatabase("catalogue.db", Schema() + kFluids + kPlaceholderTransducers));
  database.EnsureLoaded();
  // The extra entry has item data 1 yet stands last, so it is appended after the sorted rows and
  // not sorted in with them.
  EXPECT_EQ(Ids(database.FixedTransducerChoices()),
            (std::vector<std::int32_t>{1000, 1001, 1002, 1}));
  EXPECT_EQ(database.FixedTransducerChoices().back().first, "Custom");
  EXPECT_EQ(Ids(database.FluidChoices()), (std::vector<std::int32_t>{1000, 1001, 1}));
  EXPECT_EQ(database.FluidChoices().back().first, "Other");
  EXPECT_TRUE(database.TransducerChoices().empty());
  // Item data is the number of traverses, which is why 3 is missing between "V" and "W".
  EXPECT_EQ(Ids(CPropertyDatabase::MountChoices(true)), (std::vector<std::int32_t>{0, 1, 2, 4}));
  EXPECT_EQ(Ids(CPropertyDatabase::MountChoices(false)), (std::vector<std::int32_t>{1, 2, 4}));

  CfgDb::CFluidPropertiesAccessor fluid;
  ASSERT_TRUE(database.FindFluid(1000, fluid));
  EXPECT_EQ(fluid.FluidName, "Test fluid A");  // the first row of a repeated id
  EXPECT_DOUBLE_EQ(fluid.FluidSoundSpeed, 4800);
  EXPECT_FALSE(database.FindFluid(1, fluid));  // "Other" leaves the typed values

  CfgDb::CXdcrFixedPropertiesAccessor transducer;
  ASSERT_TRUE(database.FindFixedTransducer(1001, transducer));
  EXPECT_EQ(transducer.TransducerName.size(), 50u);  // cut to its column
  EXPECT_EQ(transducer.TransducerAbbrvName.size(), 20u);
  EXPECT_EQ(transducer.TransducerMount, 2);
  EXPECT_DOUBLE_EQ(transducer.TransducerSpacing, 0.0);  // NULL reads as 0
  EXPECT_FALSE(database.FindFixedTransducer(1, transducer));
}

TEST(PropertyDatabase, AMissingTableLeavesItsCacheEmpty) {
  // The table is created by the schema and dropped again, so the file is a valid database that
  // lacks just this one table.
  CPropertyDatabase database(
      MakeDatabase("no_fluids.db", Schema() + "DROP TABLE FluidProperties;"));
  database.EnsureLoaded();
  // The extra entry does not depend on the table, so the list offers "Other" even with no fluids.
  EXPECT_EQ(Ids(database.FluidChoices()), (std::vector<std::int32_t>{1}));
  EXPECT_EQ(database.PipeCount(), 0u);
}

TEST(PropertyDatabase, UnopenableFileThrowsAndIsTriedAgain) {
  const fs::path file = fs::path(testing::TempDir()) / "later.db";
  fs::remove(file);
  CPropertyDatabase database(file);
  // The cast gives both list elements the type const char*; a bare nullptr beside a string literal
  // would leave the list without a common type.
  for (const char* content :
       {static_cast<const char*>(nullptr), "not a database at all, just text"}) {
    // SQLite opens a file without looking at its contents, so plain text is noticed only at the
    // first read. That case must end in the same exception as a missing file.
    if (content) {
      std::FILE* f = std::fopen(file.c_str(), "w");
      std::fputs(content, f);
      std::fclose(f);
    }
    try {
      database.EnsureLoaded();
      ADD_FAILURE() << "loaded " << (content ? "text" : "nothing");
    } catch (const IdException& error) {
      EXPECT_EQ(error.TextId(), 18053u);
    }
    EXPECT_FALSE(database.IsLoaded());
  }
  // copy_file refuses to overwrite, so the text file has to go first.
  fs::remove(file);
  fs::copy_file(MakeDatabase("later_source.db", Schema() + kFluids), file);
  database.EnsureLoaded();
  // Two distinct ids and the "Other" entry make three.
  EXPECT_EQ(database.FluidChoices().size(), 3u);

  // Loaded once: the file is not needed any more.
  fs::remove(file);
  EXPECT_NO_THROW(database.EnsureLoaded());
  EXPECT_EQ(database.FluidChoices().size(), 3u);
}

TEST(PropertyDatabase, ShippedFileOffersFluidsAndNoFixedTransducers) {
  CPropertyDatabase database(fs::path(QUORIN_TEST_BIN_DIR) / kPropertyDatabaseFile);
  database.EnsureLoaded();
  EXPECT_EQ(Ids(database.FixedTransducerChoices()), (std::vector<std::int32_t>{1}));
  const std::vector<PropertyChoice> fluids = database.FluidChoices();
  ASSERT_GE(fluids.size(), 2u);
  // The last entry is "Other", which has no row behind it, so the loop stops one short. Writing i
  // + 1 on the left avoids subtracting from an unsigned size.
  for (std::size_t i = 0; i + 1 < fluids.size(); ++i) {
    CfgDb::CFluidPropertiesAccessor fluid;
    ASSERT_TRUE(database.FindFluid(fluids[i].second, fluid));
    // Ids from 1000 up cannot collide with the item data 1 of the extra entry, and 65535 is the
    // most that the 16-bit fluid id of the setup record can hold.
    EXPECT_GE(fluid.FluidID, 1000);
    EXPECT_LE(fluid.FluidID, 65535);
    EXPECT_GT(fluid.FluidSoundSpeed, 0);
    EXPECT_GT(fluid.FluidSpecGravity, 0);
  }
  CfgDb::CFluidPropertiesAccessor water;
  ASSERT_TRUE(database.FindFluid(1000, water));
  // The catalogue holds feet per second: 1482.3 m/s / 0.3048 = 4863.2 ft/s.
  EXPECT_NEAR(water.FluidSoundSpeed, 1482.3 / 0.3048, 0.1);
}

TEST(PropertyDatabase, LiesBesideTheModuleThatReadsIt) {
  EXPECT_EQ(PropertyDatabasePath(), OwnModulePath().parent_path() / "QuorinHmiData.db");
  // Here the plug-in code is linked into the test program, so its own module is the running
  // executable. The link under /proc is resolved to get a path that can be compared.
  EXPECT_EQ(OwnModulePath(), fs::canonical("/proc/self/exe"));
}
