// Compressed streams: the exact header, round trips checked against zlib itself, streams of
// other identifiers and plain data passed through, and damaged streams refused.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/memory_stream.h"
#include "platform/tests/support/spawned_program.h"
#include "support/stream_stub.h"
#include "zmutil/compressed_stream_header.h"
#include "zmutil/obj_zlib.h"

namespace {

namespace fs = std::filesystem;
using platform::BaseT;
using platform::MemoryStream;

// Create hands back a raw pointer and Adopt takes it over, so the handle returned here is what
// keeps the stream alive for the test.
BaseT<IStream> Stream(const std::string& data = {}) {
  return BaseT<IStream>::Adopt(MemoryStream::Create(data));
}
std::string BytesOf(const BaseT<IStream>& s) {
  // The downcast is unchecked. It holds just for streams made by Stream(); a FullDisk passed here
  // would be undefined behaviour.
  return std::string(static_cast<MemoryStream*>(s.Get())->Data());
}

// Two different identifiers are needed because a reader is bound to one: a stream packed under
// kIdB has to stay packed for a reader of kIdA.
constexpr GUID kIdA = platform::MakeGuid("{11111111-2222-3333-4444-555555555555}");
constexpr GUID kIdB = platform::MakeGuid("{66666666-7777-8888-9999-AAAAAAAAAAAA}");

std::string Compress(const GUID& id, const std::string& data, int level = 9) {
  zmutil::CObjZlib zlib(&id);
  zlib.SetCompressionLevel(level);
  auto in = Stream(data), out = Stream();
  // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so do not
  // compile in a function that returns a string.
  EXPECT_EQ(zlib.CompressStream(in.Get(), out.Get(), nullptr, 0), S_OK);
  return BytesOf(out);
}

// The bytes after the header, restored by zlib called directly: an independent reader.
std::string InflateDirectly(const std::string& packed) {
  std::string out;
  // The braces zero zalloc, zfree and opaque, which inflateInit reads; null allocators make zlib
  // use its own.
  z_stream z{};
  inflateInit(&z);
  // The header takes 60 bytes: 8 of signature, 16 of identifier, 4 of version and 32 of caller
  // data. The input must be at least that long, or the size below would wrap around.
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()) + 60);
  z.avail_in = static_cast<uInt>(packed.size() - 60);
  char buf[65536];
  int status = Z_OK;
  // The loop also ends on damaged input. Once the input runs out and nothing more can be produced,
  // inflate answers Z_BUF_ERROR, which is not Z_OK, so a truncated stream fails the check below
  // and does not spin.
  while (status == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(buf);
    z.avail_out = sizeof buf;
    status = inflate(&z, Z_NO_FLUSH);
    // avail_out counts the bytes left free, so the difference is what this round produced. For the
    // 10 MB case that is 160 full buffers of 65536 and a last one of 3 bytes.
    out.append(buf, sizeof buf - z.avail_out);
  }
  // The state is freed before the check, so a failed expectation leaks nothing.
  inflateEnd(&z);
  EXPECT_EQ(status, Z_STREAM_END);
  return out;
}

TEST(CompressedStream, EmptyInputIsTheHeaderAndACompleteEmptyZlibStream) {
  const std::string packed = Compress(AnyStreamId, "");
  // The expected text is 60 bytes of header and 8 of zlib stream. The parts with zero bytes are
  // built with an explicit length, since a std::string made from a bare literal would stop at the
  // first zero.
  const std::string expected =
      std::string("ZMQVZLIB") +
      std::string("\x51\x9F\x37\x0D\xDB\xB6\xBE\x4B\x83\x82\x69\x0F\xED\x33\x05\xD6", 16) +
      std::string("\x01\x00\x00\x00", 4) + std::string(32, '\0') +
      std::string("\x78\xDA\x03\x00\x00\x00\x00\x01", 8);
  EXPECT_EQ(packed, expected);
  // A null or all-zero identifier makes headers of DefaultStreamId.
  const GUID zero{};
  // The cast gives both list elements one type; a bare nullptr beside a GUID pointer would leave
  // the element type of the list undeducible.
  for (const GUID* id : {static_cast<const GUID*>(nullptr), &zero}) {
    zmutil::CObjZlib zlib(id);
    auto in = Stream(), out = Stream();
    ASSERT_EQ(zlib.CompressStream(in.Get(), out.Get(), nullptr, 0), S_OK);
    // The identifier follows the 8 signature bytes, hence offset 8 and length 16.
    EXPECT_EQ(BytesOf(out).substr(8, 16),
              std::string("\x5C\x2E\x79\xCC\x52\x4C\x02\x47\xB8\xE0\xDA\x2D\x21\xEE\xDC\x04", 16));
  }
}

TEST(CompressedStream, CallerDataOfOneTo31BytesSitsAtOffset28) {
  zmutil::CObjZlib zlib(&kIdA);
  const std::string data(31, 'd');
  auto in = Stream("x"), out = Stream();
  ASSERT_EQ(zlib.CompressStream(in.Get(), out.Get(), data.data(), 31), S_OK);
  // Offset 28 is 8 + 16 + 4. The field has 32 bytes, so 31 bytes of data still leave a zero at its
  // end.
  EXPECT_EQ(BytesOf(out).substr(28, 32), data + '\0');
  // A length of 0 is an error here because the data pointer is not null; a null pointer with
  // length 0, as Compress passes it, means no caller data.
  for (std::uint32_t bad : {0u, 32u}) {
    auto in2 = Stream("x"), out2 = Stream();
    EXPECT_EQ(zlib.CompressStream(in2.Get(), out2.Get(), data.data(), bad), E_INVALIDARG) << bad;
    // The arguments are checked before the header goes out, so a refused call leaves the target
    // empty.
    EXPECT_TRUE(BytesOf(out2).empty());
  }
}

TEST(CompressedStream, RoundTripsAreExactAndReadableByZlibItself) {
  struct Case {
    const char* what;
    std::string data;
    int level;
  };
  // The cases differ in how sizes change: the long run of one letter restores to far more than it
  // was packed in, with "end" showing that the tail is not lost, while random bytes and level 0
  // give output no smaller than the input.
  const Case cases[] = {
      {"empty", "", 9},
      {"one byte", "z", 9},
      {"10 MB of text", std::string(10u << 20, 'a') + "end", 9},
      {"incompressible", RandomBytes(1u << 20, 5), 9},
      {"stored, level 0", RandomBytes(100000, 6), 0},
  };
  for (const Case& c : cases) {
    const std::string packed = Compress(kIdA, c.data, c.level);
    // Checked first with zlib alone, so that an error made alike in packing and unpacking by
    // CObjZlib could not cancel itself out.
    EXPECT_EQ(InflateDirectly(packed), c.data) << c.what;
    zmutil::CObjZlib zlib(&kIdA);
    auto in = Stream(packed), out = Stream();
    EXPECT_EQ(zlib.UncompressStream(in.Get(), out.Get()), S_OK) << c.what;
    EXPECT_EQ(BytesOf(out), c.data) << c.what;
  }
  zmutil::CObjZlib invalidLevel(&kIdA);
  // zlib takes levels from -1 to 9. The setter reports nothing that is checked here; the bad level
  // shows up as the failure of the compression.
  invalidLevel.SetCompressionLevel(10);
  auto in = Stream("x"), out = Stream();
  EXPECT_EQ(invalidLevel.CompressStream(in.Get(), out.Get(), nullptr, 0), E_FAIL);
}

TEST(CompressedStream, OtherIdentifiersAndPlainDataPassThroughUnchanged) {
  const std::string fromB = Compress(kIdB, "secret of B");
  struct Case {
    const char* what;
    std::string source;
    const GUID* reader;
    std::string expected;
    HRESULT result;
  };
  // The 59 bytes are one short of a header, so length alone decides there. The plain text has 70
  // bytes, so its content has to decide. An empty source is told apart from a copied one by
  // S_FALSE.
  const Case cases[] = {
      {"A does not restore B", fromB, &kIdA, fromB, S_OK},
      {"any restores B", fromB, &AnyStreamId, "secret of B", S_OK},
      {"59 bytes", std::string(59, 'p'), &AnyStreamId, std::string(59, 'p'), S_OK},
      {"plain text", "just text, no header, longer than sixty bytes ........................",
       &kIdA, "just text, no header, longer than sixty bytes ........................", S_OK},
      {"nothing", "", &AnyStreamId, "", S_FALSE},
  };
  for (const Case& c : cases) {
    zmutil::CObjZlib zlib(c.reader);
    auto in = Stream(c.source), out = Stream();
    EXPECT_EQ(zlib.UncompressStream(in.Get(), out.Get()), c.result) << c.what;
    EXPECT_EQ(BytesOf(out), c.expected) << c.what;
  }
  // The header check of a stream takes any identifier and leaves the position after it.
  zmutil::CObjZlib zlib(&kIdA);
  auto packed = Stream(fromB);
  // The reader holds kIdA and the stream kIdB, yet the answer is S_OK: this check is about the
  // header, not about whether this object would restore the stream.
  EXPECT_EQ(zlib.IsCompressedStream(packed.Get()), S_OK);
  std::uint64_t at = 0;
  packed->Seek(0, STREAM_SEEK_CUR, &at);
  EXPECT_EQ(at, 60u);
  // Too short for a header is an ordinary "no", not a failure.
  auto shortOne = Stream(fromB.substr(0, 59));
  EXPECT_EQ(zlib.IsCompressedStream(shortOne.Get()), S_FALSE);
}

TEST(CompressedStream, DamagedStreamsFailAndNeverHang) {
  // Half random and half one letter, so the packed form has a large part that cannot shrink and
  // its middle byte lies well inside the compressed data.
  const std::string data = RandomBytes(50000, 9) + std::string(50000, 'r');
  const std::string packed = Compress(AnyStreamId, data);
  std::string corrupted = packed;
  // An exclusive-or with a non-zero value is certain to change the byte. Damage like this may
  // decode without complaint until the checksum that closes the zlib stream.
  corrupted[packed.size() / 2] ^= 0x55;
  std::string badVersion = packed;
  // The version starts at offset 24, after 8 + 16 bytes, low byte first, so this turns 1 into 2.
  badVersion[24] = 2;
  struct Case {
    const char* what;
    std::string bytes;
    HRESULT result;
  };
  // With a complete header the stream counts as packed, so a missing rest is a failure; "header
  // only" differs in this from the 59 plain bytes that are passed through. An unknown version
  // makes the header not count.
  const Case cases[] = {
      {"truncated zlib stream", packed.substr(0, packed.size() - 10), E_FAIL},
      {"header only", packed.substr(0, 60), E_FAIL},
      {"corrupted deflate data", corrupted, E_FAIL},
      {"garbage after the stream is ignored", packed + "trailing", S_OK},
      {"version 2 is not ours: passed through", badVersion, S_OK},
  };
  for (const Case& c : cases) {
    zmutil::CObjZlib zlib(&AnyStreamId);
    auto in = Stream(c.bytes), out = Stream();
    EXPECT_EQ(zlib.UncompressStream(in.Get(), out.Get()), c.result) << c.what;
  }
  // More than the bound on restored bytes is refused.
  zmutil::CObjZlib bounded(&AnyStreamId);
  bounded.SetMaxUncompressedSize(1000);
  auto in = Stream(packed), out = Stream();
  EXPECT_EQ(bounded.UncompressStream(in.Get(), out.Get()), E_FAIL);
  // The bound may be overshot by some output already written: the test accepts up to 17384 bytes,
  // not an exact cut at 1000, while the full data would be 100000.
  EXPECT_LE(BytesOf(out).size(), 1000u + 16384u);
}

// A stream whose writes fail after `room` bytes.
class FullDisk final : public StreamStub {
 public:
  explicit FullDisk(std::size_t room) : room_(room) {}
  HRESULT Write(const void*, ULONG size, ULONG* written) override {
    if (written) *written = 0;
    // A write is taken whole or not at all. With room for 100000, six writes of 16384 leave 1696,
    // and the seventh is refused without using up that rest.
    if (size > room_) return STG_E_WRITEFAULT;
    room_ -= size;
    if (written) *written = size;
    return S_OK;
  }

 private:
  std::size_t room_;
};

TEST(CompressedStream, AFailingTargetIsAFailureNotSuccess) {
  // Random bytes hardly shrink, so the packed form exceeds the room of 100000 too and both
  // directions run into the full target.
  const std::string data = RandomBytes(200000, 4);
  const std::string packed = Compress(AnyStreamId, data);
  zmutil::CObjZlib zlib(&AnyStreamId);
  auto restoreTarget = BaseT<IStream>::Adopt(new FullDisk(100000));
  auto in = Stream(packed);
  // The target's own error code comes through, where damaged zlib data gives E_FAIL.
  EXPECT_EQ(zlib.UncompressStream(in.Get(), restoreTarget.Get()), STG_E_WRITEFAULT);
  auto packTarget = BaseT<IStream>::Adopt(new FullDisk(100000));
  auto plain = Stream(data);
  EXPECT_EQ(zlib.CompressStream(plain.Get(), packTarget.Get(), nullptr, 0), STG_E_WRITEFAULT);
}

TEST(CompressedStream, FilesAreWrittenWholeOrNotAtAll) {
  // The process number in the name keeps test processes that run at the same time out of each
  // other's folder.
  const fs::path dir =
      fs::path(::testing::TempDir()) / ("zlib_files_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string source = (dir / "source.txt").string(), packed = (dir / "packed.zmq").string(),
                    restored = (dir / "restored.txt").string();
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before the next lines read it.
  std::ofstream(source) << std::string(5000, 'f');
  zmutil::CObjZlib zlib(&kIdA);
  ASSERT_EQ(zlib.CompressFile(source.c_str(), packed.c_str(), "ab", 2), S_OK);
  EXPECT_EQ(zlib.IsCompressedFile(packed.c_str()), S_OK);
  EXPECT_EQ(zlib.IsCompressedFile(source.c_str()), S_FALSE);
  // Unlike the stream check, the file check compares the identifier: a file packed under kIdA is
  // not one for a reader of kIdB.
  EXPECT_EQ(zmutil::CObjZlib(&kIdB).IsCompressedFile(packed.c_str()), S_FALSE);
  EXPECT_EQ(zlib.IsCompressedFile((dir / "missing").c_str()), E_FAIL);
  ASSERT_EQ(zlib.UncompressFile(packed.c_str(), restored.c_str()), S_OK);
  EXPECT_EQ(test_support::ReadText(restored), std::string(5000, 'f'));

  // A bad argument or a damaged source leaves the existing target as it was.
  EXPECT_EQ(zlib.CompressFile(source.c_str(), restored.c_str(), "x", 32), E_INVALIDARG);
  const std::string whole = test_support::ReadText(packed);
  // The last four bytes of a zlib stream are its checksum. Without them the contents can still be
  // restored in full, so this shows that a missing end alone makes the call fail.
  std::ofstream(packed, std::ios::trunc) << whole.substr(0, whole.size() - 4);
  EXPECT_EQ(zlib.UncompressFile(packed.c_str(), restored.c_str()), E_FAIL);
  EXPECT_EQ(test_support::ReadText(restored), std::string(5000, 'f'));
  // The three entries are the source, the packed file and the restored one.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 3)
      << "no temporary file is left behind";
  fs::remove_all(dir);
}

}  // namespace
