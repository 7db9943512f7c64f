// File streams and the stream-to-file copy of CObjMisc.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/memory_stream.h"
#include "platform/tests/support/spawned_program.h"
#include "support/stream_stub.h"
#include "zmutil/file_stream.h"
#include "zmutil/obj_misc.h"

namespace {

namespace fs = std::filesystem;
using platform::BaseT;

class FileStream : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) / ("file_stream_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = dir_ / "data.bin";
    // The file has 200 bytes and changes letter at offset 150, so a test can tell from the
    // contents where a read began. The sizes expected below rest on these numbers.
    std::ofstream(path_, std::ios::binary) << std::string(150, 'a') + std::string(50, 'b');
  }
  void TearDown() override {
    // A folder whose owner rights were taken away could not be emptied, so they are given back
    // before the removal.
    fs::permissions(dir_, fs::perms::owner_all);
    fs::remove_all(dir_);
  }
  BaseT<IStream> Open(FileStreamAccess access = FileStreamAccess::kRead) {
    BaseT<IStream> s;
    // On failure the expectation is recorded and an empty handle returned, since a function with a
    // result cannot use ASSERT.
    EXPECT_EQ(zmutil::OpenFileStream(path_.c_str(), access, s.Out()), S_OK);
    return s;
  }
  fs::path dir_, path_;
};

TEST_F(FileStream, ReadsToTheEndWithSFalseAndTheTrueCount) {
  auto s = Open();
  char buf[300];
  ULONG got = 0;
  EXPECT_EQ(s->Read(buf, 120, &got), S_OK);
  EXPECT_EQ(got, 120u);
  // 120 of the 200 bytes are consumed, so a request for 100 gets the 80 that are left. S_FALSE
  // marks a short read, and the count is still exact.
  EXPECT_EQ(s->Read(buf, 100, &got), S_FALSE);
  EXPECT_EQ(got, 80u);
  // The second read began at file offset 120, so offset 150, where the letter changes, is at index
  // 30 of the buffer.
  EXPECT_EQ(std::string(buf + 30, 50), std::string(50, 'b'));
  EXPECT_EQ(s->Read(buf, 10, nullptr), S_FALSE) << "a null count is allowed";
  EXPECT_EQ(s->Read(nullptr, 10, &got), E_INVALIDARG);
  EXPECT_EQ(s->Write(nullptr, 10, &got), E_INVALIDARG);
}

TEST_F(FileStream, SeeksWithin31BitsAndRefusesLargerMovesAndOtherOrigins) {
  auto s = Open();
  std::uint64_t at = 99;
  // 200 - 10 gives 190; the move by 5 below then gives 195. A move of 0 from the current position
  // is the way to ask where the stream stands.
  ASSERT_EQ(s->Seek(-10, STREAM_SEEK_END, &at), S_OK);
  EXPECT_EQ(at, 190u);
  EXPECT_EQ(s->Seek(5, STREAM_SEEK_CUR, nullptr), S_OK);
  EXPECT_EQ(s->Seek(0, STREAM_SEEK_CUR, &at), S_OK);
  EXPECT_EQ(at, 195u);
  // One more than the largest signed 32-bit number, 2147483647. Moves of this size are refused in
  // both directions.
  const std::int64_t big = std::int64_t{1} << 31;
  EXPECT_EQ(s->Seek(big, STREAM_SEEK_SET, &at), E_INVALIDARG);
  EXPECT_EQ(s->Seek(-big, STREAM_SEEK_END, &at), E_INVALIDARG);
  // The origins are 0, 1 and 2 for start, current position and end; 3 is the first value outside
  // them.
  EXPECT_EQ(s->Seek(0, 3, &at), E_INVALIDARG);
}

TEST_F(FileStream, AnswersItsOwnIdentifiersOnly) {
  auto s = Open();
  // Starts as a non-null value so the test can see that a refused query sets the pointer to null.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(s->QueryInterface(IID_IStorage, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(s->QueryInterface(IID_IMarshal, &out), E_NOINTERFACE);
  EXPECT_EQ(s->QueryInterface(zmutil::FileHandleStreamIid, nullptr), E_POINTER);
  ASSERT_EQ(s->QueryInterface(zmutil::FileHandleStreamIid, &out), S_OK);
  EXPECT_EQ(out, static_cast<void*>(s.Get()));
  // One reference from opening, one from the query and one from this call make 3. The two Release
  // calls below take back the last two, and the handle gives up the first.
  EXPECT_EQ(s->AddRef(), 3u) << "the query added a reference";
  s->Release();
  s->Release();
  EXPECT_EQ(s->Revert(), E_NOTIMPL);
  EXPECT_EQ(s->Stat(nullptr, 0), E_NOTIMPL);
}

TEST_F(FileStream, CopyToKeepsTotalsAndPassesTheTargetsFailureOn) {
  auto s = Open();
  auto target = BaseT<IStream>::Adopt(platform::MemoryStream::Create());
  std::uint64_t read = 0, written = 0;
  // 1000 bytes are asked for and 200 exist: the totals tell what was really copied, and S_FALSE
  // says that it was less than requested.
  EXPECT_EQ(s->CopyTo(target.Get(), 1000, &read, &written), S_FALSE) << "the file ended first";
  EXPECT_EQ(read, 200u);
  EXPECT_EQ(written, 200u);
  EXPECT_EQ(s->CopyTo(target.Get(), 0x80000000u, &read, &written), E_INVALIDARG);
  EXPECT_EQ(s->CopyTo(nullptr, 10, &read, &written), E_INVALIDARG);
  // A read-only file as the target: its write error comes back as it is.
  s->Seek(0, STREAM_SEEK_SET, nullptr);
  // The source was rewound first; at its end there would be nothing to copy and the target's write
  // would not be tried.
  auto readOnly = Open(FileStreamAccess::kRead);
  EXPECT_EQ(s->CopyTo(readOnly.Get(), 100, &read, &written),
            HRESULT_FROM_WIN32(ERROR_INVALID_HANDLE));
}

TEST_F(FileStream, SetSizeExtendsOnlyPastWhatFollowsThePositionAndKeepsThePosition) {
  auto s = Open(FileStreamAccess::kRead);
  BaseT<IStream> w;
  const int fd = ::open(path_.c_str(), O_RDWR);
  ASSERT_EQ(zmutil::CreateFileStream(fd, zmutil::FileHandleClose::kClose, w.Out()), S_OK);
  // The stream goes on working below although this descriptor is gone, so it does not depend on
  // the caller's number staying open.
  EXPECT_EQ(::fcntl(fd, F_GETFD), -1) << "the given descriptor is closed";
  ASSERT_EQ(w->Seek(100, STREAM_SEEK_SET, nullptr), S_OK);
  // The size is that of the whole file, not counted from the position: the result is 300 bytes,
  // not 400.
  ASSERT_EQ(w->SetSize(300), S_OK);  // 100 bytes follow: fewer than 300
  EXPECT_EQ(fs::file_size(path_), 300u);
  // 200 bytes follow the position now, more than 50, so the call succeeds without cutting the
  // file. SetSize cannot be used to shorten one.
  ASSERT_EQ(w->SetSize(50), S_OK);  // the file is left as it is
  EXPECT_EQ(fs::file_size(path_), 300u);
  std::uint64_t at = 0;
  w->Seek(0, STREAM_SEEK_CUR, &at);
  EXPECT_EQ(at, 100u);
  EXPECT_EQ(w->SetSize(std::uint64_t{1} << 31), E_INVALIDARG);
  EXPECT_EQ(w->Commit(0), S_OK);
  BaseT<IStream> none;
  EXPECT_EQ(zmutil::CreateFileStream(-1, zmutil::FileHandleClose::kKeepOpen, none.Out()),
            E_INVALIDARG);
  // Descriptor 0 is a valid number, so what is refused here is the null result pointer; kKeepOpen
  // leaves standard input alone.
  EXPECT_EQ(zmutil::CreateFileStream(0, zmutil::FileHandleClose::kKeepOpen, nullptr), E_POINTER);
  EXPECT_EQ(zmutil::OpenFileStream((dir_ / "missing").c_str(), FileStreamAccess::kRead, none.Out()),
            HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
}

// A source whose reads fail after the first chunk.
class BrokenSource final : public StreamStub {
 public:
  HRESULT Read(void* buffer, ULONG size, ULONG* read) override {
    // The first call delivers a full chunk and later ones fail, so the copy breaks off after it
    // has received data. The count pointer is written without a check, so callers must pass one.
    if (calls_++ > 0) return STG_E_READFAULT;
    std::memset(buffer, 'r', size);
    *read = size;
    return S_OK;
  }

 private:
  int calls_ = 0;
};

TEST_F(FileStream, WriteStreamToFileWritesAllOrLeavesNoFile) {
  zmutil::CObjMisc misc;
  const fs::path target = dir_ / "copy.bin";
  auto empty = BaseT<IStream>::Adopt(platform::MemoryStream::Create());
  ASSERT_EQ(misc.WriteStreamToFile(empty.Get(), target.c_str()), S_OK);
  EXPECT_EQ(fs::file_size(target), 0u);
  auto full = BaseT<IStream>::Adopt(platform::MemoryStream::Create(std::string(10000, 'm')));
  ASSERT_EQ(misc.WriteStreamToFile(full.Get(), target.c_str()), S_OK);
  EXPECT_EQ(test_support::ReadText(target), std::string(10000, 'm'));
  auto broken = BaseT<IStream>::Adopt(new BrokenSource());
  // The target still holds the 10000 bytes of the copy before. A failed copy removes the file, so
  // that earlier content is gone as well and not restored.
  EXPECT_EQ(misc.WriteStreamToFile(broken.Get(), target.c_str()), STG_E_READFAULT);
  EXPECT_FALSE(fs::exists(target)) << "no truncated copy stays";
  // The parent folder does not exist, so the target cannot be created.
  EXPECT_EQ(misc.WriteStreamToFile(full.Get(), (dir_ / "no" / "such").c_str()), E_FAIL);
  EXPECT_EQ(misc.WriteStreamToFile(nullptr, target.c_str()), E_INVALIDARG);
}

}  // namespace
