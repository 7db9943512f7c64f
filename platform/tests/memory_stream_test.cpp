// Memory streams behave as Windows memory streams do: short reads are S_OK, writes grow the
// block, a write after a seek past the end fills the gap with zeros.
#include "platform/memory_stream.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::BaseT;
using platform::MemoryStream;

std::string BytesOf(IStream* s) { return std::string(static_cast<MemoryStream*>(s)->Data()); }

TEST(MemoryStream, ReadsWritesSeeksAndResizesLikeAWindowsMemoryStream) {
  auto s = BaseT<IStream>::Adopt(MemoryStream::Create("abc"));
  char buf[8] = {};
  ULONG n = 0;
  EXPECT_EQ(s->Read(buf, sizeof buf, &n), S_OK) << "fewer bytes are not S_FALSE here";
  EXPECT_EQ(std::string(buf, n), "abc");
  std::uint64_t at = 0;
  ASSERT_EQ(s->Seek(2, STREAM_SEEK_END, &at), S_OK);
  EXPECT_EQ(at, 5u);
  ASSERT_EQ(s->Write("xy", 2, &n), S_OK);
  EXPECT_EQ(BytesOf(s.Get()), std::string("abc\0\0xy", 7));
  ASSERT_EQ(s->Seek(1, STREAM_SEEK_SET, nullptr), S_OK);
  ASSERT_EQ(s->Write("Z", 1, nullptr), S_OK);
  EXPECT_EQ(BytesOf(s.Get()), std::string("aZc\0\0xy", 7)) << "an overwrite keeps the size";
  EXPECT_EQ(s->Seek(-8, STREAM_SEEK_END, &at), STG_E_INVALIDFUNCTION);
  ASSERT_EQ(s->SetSize(9), S_OK);
  EXPECT_EQ(BytesOf(s.Get()), std::string("aZc\0\0xy\0\0", 9));
  ASSERT_EQ(s->SetSize(2), S_OK);
  EXPECT_EQ(BytesOf(s.Get()), "aZ");

  const std::string big(3u << 20, 'b');
  auto grown = BaseT<IStream>::Adopt(MemoryStream::Create());
  for (std::size_t i = 0; i < big.size(); i += 4096) grown->Write(big.data() + i, 4096, nullptr);
  EXPECT_EQ(BytesOf(grown.Get()), big);
  auto copy = BaseT<IStream>::Adopt(MemoryStream::Create());
  grown->Seek(0, STREAM_SEEK_SET, nullptr);
  std::uint64_t read = 0, written = 0;
  ASSERT_EQ(grown->CopyTo(copy.Get(), ~0ull, &read, &written), S_OK);
  EXPECT_EQ(read, big.size());
  EXPECT_EQ(BytesOf(copy.Get()), big);
}

}  // namespace
