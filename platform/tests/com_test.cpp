/*
 * Checks reference counting, interface queries and creation of objects by class id. The object
 * tests use local classes that count their live instances in a global, which the fixture clears
 * before each test and expects back at zero afterwards. The creation tests register class ids in a
 * process-wide map, have objects made by libraries in the program folder, and take the ids out
 * again at the end. Both groups read the exact count or result after each step, so the order of
 * statements within a test matters.
 */
#include "platform/com.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

#include "libs/com_test_server.h"
#include "platform/paths.h"

namespace fs = std::filesystem;

namespace {

struct IProbe : IUnknown {
  static constexpr IID Iid = platform::MakeGuid("{11111111-2222-3333-4444-555555555555}");
  virtual int Value() = 0;

 protected:
  // Protected and not virtual: outside code cannot delete through the interface, so an object's
  // life ends through Release.
  ~IProbe() = default;
};

// A second interface on the same object as IProbe, so that queries have somewhere to go and the
// shared count can be seen from both sides.
struct IOther : IUnknown {
  static constexpr IID Iid = platform::MakeGuid("{66666666-7777-8888-9999-AAAAAAAAAAAA}");
  virtual int Twice() = 0;

 protected:
  ~IOther() = default;
};

// Live Probe and Plain objects. It is a plain int, which holds because the threaded test creates
// and destroys its object on the main thread only.
int g_alive = 0;

class Probe final : public platform::UnknownImpl<IProbe, IOther> {
 public:
  Probe() { ++g_alive; }
  ~Probe() override { --g_alive; }
  int Value() override { return 21; }
  int Twice() override { return 42; }
};

// The libraries' factory objects: AddRef and Release only.
struct IPlain : IRefCounted {
  virtual int Value() = 0;

 protected:
  ~IPlain() = default;
};

class Plain final : public platform::RefCountedImpl<IPlain> {
 public:
  Plain() { ++g_alive; }
  ~Plain() override { --g_alive; }
  int Value() override { return 7; }
};

// Reads the count without changing it: with one holder, AddRef makes 2 and Release returns 1. The
// object must be alive, and the answer is only steady while no other thread is counting.
template <class T>
ULONG Refs(T* p) {
  p->AddRef();
  return p->Release();
}

class ComObjects : public ::testing::Test {
 protected:
  void SetUp() override { g_alive = 0; }
  void TearDown() override { EXPECT_EQ(g_alive, 0) << "an object leaked or was freed twice"; }
};

TEST_F(ComObjects, SmartPointerKeepsExactlyTheReferencesItHolds) {
  Probe* raw = new Probe;  // count 1, owned by the next line
  // Adopt takes over the reference that new gave, so the count stays 1; the constructor from a raw
  // pointer, used further down, adds one instead.
  auto a = platform::BaseT<IProbe>::Adopt(raw);
  EXPECT_EQ(Refs(raw), 1u);
  {
    platform::BaseT<IProbe> b(a);  // copy
    EXPECT_EQ(Refs(raw), 2u);
    platform::BaseT<IProbe> c(std::move(b));  // move: no new reference
    EXPECT_FALSE(b);
    EXPECT_EQ(Refs(raw), 2u);
    c = c;  // self-assignment keeps it
    EXPECT_EQ(Refs(raw), 2u);
    platform::BaseT<IProbe> d;
    d = c;
    EXPECT_EQ(Refs(raw), 3u);
    d = std::move(c);  // the reference d had goes, c's moves in
    EXPECT_EQ(Refs(raw), 2u);
    platform::BaseT<IProbe> e(raw);  // sharing a raw pointer adds one
    EXPECT_EQ(Refs(raw), 3u);
    // Detach gives up the pointer without releasing it, so the count stays at 3 and the raw
    // pointer now owes one Release. Attach below takes on that debt, and assigning null pays it.
    IProbe* detached = e.Detach();
    EXPECT_EQ(Refs(raw), 3u);
    platform::BaseT<IProbe> f;
    f.Attach(detached);  // takes the detached reference over
    EXPECT_EQ(Refs(raw), 3u);
    f = nullptr;
    EXPECT_EQ(Refs(raw), 2u);
  }
  // Leaving the block released what d held; b, c, e and f were already empty.
  EXPECT_EQ(Refs(raw), 1u);
  EXPECT_EQ(g_alive, 1);
  a.Reset();
  EXPECT_EQ(g_alive, 0);
  a.Reset();  // a second reset releases nothing
}

TEST_F(ComObjects, OutParametersReleaseTheOldReferenceFirst) {
  auto held = platform::BaseT<IProbe>::Adopt(new Probe);
  auto other = platform::BaseT<IProbe>::Adopt(new Probe);
  IProbe* second = other.Get();
  EXPECT_EQ(g_alive, 2);

  // A typed out-parameter filled with a new reference.
  auto fill = [&](IProbe** out) {
    // The COM rule for out-parameters: the callee adds the reference that the caller will release.
    second->AddRef();
    *out = second;
  };
  // Out() has to let go of the first Probe before the callee overwrites the pointer, or that
  // object would leak. Afterwards held and other share the second one, which gives the count of 2.
  fill(held.Out());
  EXPECT_EQ(g_alive, 1) << "the first object must be released by Out()";
  EXPECT_EQ(held.Get(), second);
  EXPECT_EQ(Refs(second), 2u);

  // void** out-parameters: QueryInterface into another interface of the same object.
  platform::BaseT<IOther> asOther;
  ASSERT_EQ(held.QueryInterface(asOther), S_OK);
  EXPECT_EQ(asOther->Twice(), 42);
  EXPECT_EQ(Refs(second), 3u);
  // The old reference goes and the query adds a new one, 3 to 2 to 3, so the total is unchanged.
  ASSERT_EQ(other->QueryInterface(IOther::Iid, asOther.OutVoid()), S_OK);  // replaces
  EXPECT_EQ(Refs(second), 3u);
}

TEST_F(ComObjects, QueryInterfaceAnswersOnlyTheInterfacesTheObjectHas) {
  auto probe = platform::BaseT<IProbe>::Adopt(new Probe);
  struct Case {
    IID iid;
    HRESULT result;
  };
  const Case cases[] = {
      {IUnknown::Iid, S_OK},      {IProbe::Iid, S_OK},
      {IOther::Iid, S_OK},        {IClassFactory::Iid, E_NOINTERFACE},
      {GUID_NULL, E_NOINTERFACE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::FormatGuid(c.iid));
    // A non-null start value shows that a refused query writes null instead of leaving the
    // caller's pointer as it was.
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(probe->QueryInterface(c.iid, &out), c.result);
    if (c.result == S_OK) {
      ASSERT_NE(out, nullptr);
      EXPECT_EQ(Refs(probe.Get()), 2u);
      // The count belongs to the object and not to one interface, so releasing through probe
      // settles a reference obtained for any of the three ids.
      probe->Release();  // the query's reference
    } else {
      EXPECT_EQ(out, nullptr);
    }
  }
  EXPECT_EQ(probe->QueryInterface(IProbe::Iid, nullptr), E_POINTER);
  EXPECT_EQ(Refs(probe.Get()), 1u);
}

TEST_F(ComObjects, AddRefReleaseOnlyObjectsCountFromOne) {
  Plain* plain = new Plain;
  EXPECT_EQ(plain->AddRef(), 2u);
  EXPECT_EQ(plain->Release(), 1u);
  // The Release that returns 0 has destroyed the object; plain must not be used after it.
  EXPECT_EQ(plain->Release(), 0u);
  EXPECT_EQ(g_alive, 0);

  auto held = platform::BaseT<IPlain>::Adopt(new Plain);
  platform::BaseT<IPlain> copy = held;
  EXPECT_EQ(copy->Value(), 7);
  EXPECT_EQ(Refs(held.Get()), 2u);
}

TEST_F(ComObjects, CountingHoldsUnderConcurrentCopies) {
  auto shared = platform::BaseT<IProbe>::Adopt(new Probe);
  std::vector<std::thread> threads;
  // Each pass copies and then moves, so 160,000 references are added and dropped across eight
  // threads. One lost update would leave a final count other than 1 or free the object early.
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 20000; ++i) {
        platform::BaseT<IProbe> copy = shared;
        platform::BaseT<IProbe> moved = std::move(copy);
      }
    });
  // The count is read only after the join, when no thread can still change it.
  for (auto& t : threads) t.join();
  EXPECT_EQ(Refs(shared.Get()), 1u);
}

// Declared before its file is made, so the file also goes when a failed ASSERT leaves the test
// early. The error code keeps remove from throwing inside a destructor, and a file that is not
// there is no problem.
struct RemoveOnExit {
  fs::path path;
  ~RemoveOnExit() {
    std::error_code ec;
    fs::remove(path, ec);
  }
};

// Creation by class id from the libraries built beside this test program.
class ClassCreation : public ::testing::Test {
 protected:
  void TearDown() override {
    // The map outlives the fixture, so ids left in it would be visible to later tests.
    for (const CLSID& c : registered_) platform::ClassMap::Instance().Unregister(c);
  }
  void Register(const CLSID& clsid, fs::path library) {
    platform::ClassMap::Instance().Register(clsid, std::move(library));
    registered_.push_back(clsid);
  }

 private:
  std::vector<CLSID> registered_;
};

TEST_F(ClassCreation, ObjectComesFromTheLibraryInTheProgramFolder) {
  // A bare file name is looked up in the program folder, as the Find below shows.
  Register(kCounterClsid, "com_test_server.so");
  EXPECT_EQ(platform::ClassMap::Instance().Find(kCounterClsid),
            platform::ProgramDir() / "com_test_server.so");

  platform::BaseT<ICounter> first, second;
  ASSERT_EQ(platform::CreateInstance(kCounterClsid, first), S_OK);
  ASSERT_EQ(platform::CreateInstance(kCounterClsid, second), S_OK);
  EXPECT_EQ(first->Increment(), 1);
  EXPECT_EQ(first->Increment(), 2);
  EXPECT_EQ(second->Increment(), 1) << "each creation makes a new object";
  EXPECT_EQ(first->LiveObjects(), 2) << "the factory must not keep an extra reference";
  // The live count comes from the library, so it falls only if Reset dropped the last reference to
  // the second object.
  second.Reset();
  EXPECT_EQ(first->LiveObjects(), 1);
}

TEST_F(ClassCreation, FailuresGiveTheirResultAndNoObject) {
  const CLSID unknownClass = platform::MakeGuid("{0F0E0D0C-0B0A-0908-0706-050403020100}");
  const CLSID absentLibrary = platform::MakeGuid("{A1000000-0000-0000-0000-000000000001}");
  const CLSID noFactory = platform::MakeGuid("{A1000000-0000-0000-0000-000000000002}");
  const CLSID notALibrary = platform::MakeGuid("{A1000000-0000-0000-0000-000000000003}");
  const CLSID notServed = platform::MakeGuid("{A1000000-0000-0000-0000-000000000004}");
  const CLSID outside = platform::MakeGuid("{A1000000-0000-0000-0000-000000000005}");

  // The process id in the file names keeps test runs at the same time from overwriting each
  // other's files.
  const std::string pid = std::to_string(::getpid());
  const fs::path junk = platform::ProgramDir() / ("com_test_junk_" + pid + ".so");
  const RemoveOnExit removeJunk{junk};
  {
    // The file exists but cannot be loaded, which must give E_FAIL, apart from the
    // REGDB_E_CLASSNOTREG of a file that is absent.
    std::FILE* f = std::fopen(junk.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("not an ELF file", f);
    std::fclose(f);
  }
  // A sound library, but outside the program folder: never loaded from there.
  const fs::path foreign = fs::temp_directory_path() / ("com_test_server_" + pid + ".so");
  const RemoveOnExit removeForeign{foreign};
  // The copy has the same content as the library that works, so only its location can explain the
  // refusal.
  fs::copy_file(platform::ProgramDir() / "com_test_server.so", foreign,
                fs::copy_options::overwrite_existing);

  // unknownClass is left out on purpose. notServed names a library that does load, so its error
  // has to come from the library's own answer about the class.
  Register(kCounterClsid, "com_test_server.so");
  Register(absentLibrary, "com_test_absent.so");
  Register(noFactory, "com_test_no_factory.so");
  Register(notALibrary, junk);
  Register(notServed, "com_test_server.so");
  Register(outside, foreign);

  IUnknown* outer = nullptr;
  platform::BaseT<ICounter> aggregate;
  ASSERT_EQ(platform::CreateInstance(kCounterClsid, aggregate), S_OK);
  // A borrowed pointer: aggregate keeps the object alive through the loop and also answers the
  // live count at the end.
  outer = aggregate.Get();

  struct Case {
    const char* what;
    CLSID clsid;
    IID iid;
    IUnknown* outer;
    HRESULT result;
  };
  const Case cases[] = {
      {"class not in the map", unknownClass, ICounter::Iid, nullptr, REGDB_E_CLASSNOTREG},
      {"library file absent", absentLibrary, ICounter::Iid, nullptr, REGDB_E_CLASSNOTREG},
      {"library without DllGetClassObject", noFactory, ICounter::Iid, nullptr, E_FAIL},
      {"file that is not a library", notALibrary, ICounter::Iid, nullptr, E_FAIL},
      {"library outside the program folder", outside, ICounter::Iid, nullptr, E_FAIL},
      {"class the library does not serve", notServed, ICounter::Iid, nullptr,
       CLASS_E_CLASSNOTAVAILABLE},
      {"interface the object lacks", kCounterClsid, IClassFactory::Iid, nullptr, E_NOINTERFACE},
      {"aggregation asked for", kCounterClsid, ICounter::Iid, outer, CLASS_E_NOAGGREGATION},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Junk again, so that each failure must clear the pointer itself.
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(platform::CoCreateInstance(c.clsid, c.outer, CLSCTX_ALL, c.iid, &out), c.result);
    EXPECT_EQ(out, nullptr);
  }
  EXPECT_EQ(platform::CoCreateInstance(kCounterClsid, nullptr, CLSCTX_ALL, ICounter::Iid, nullptr),
            E_POINTER);
  EXPECT_EQ(aggregate->LiveObjects(), 1) << "failed creations must leave no object behind";
}

}  // namespace
