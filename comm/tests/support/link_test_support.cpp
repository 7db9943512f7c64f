#include "link_test_support.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include <gtest/gtest.h>

#include "comm/crc16.h"
#include "comm/quorin_protocol.h"
#include "comm/reply_frame.h"
#include "sim/testing/private_registry.h"

// A registry file of each test program's own.
[[maybe_unused]] ::testing::Environment* const kRegistryEnvironment =
    ::testing::AddGlobalTestEnvironment(new PrivateRegistryEnvironment("link-test-registry"));

Bytes WithCrc(Bytes bytes) {
  const std::uint16_t crc = Crc16(bytes.data(), bytes.size());
  bytes.push_back(static_cast<std::uint8_t>(crc & 0xFF));
  bytes.push_back(static_cast<std::uint8_t>(crc >> 8));
  return bytes;
}

Bytes QuorinFrame(std::uint8_t address, std::uint16_t command, const Bytes& data, int length) {
  const std::uint8_t function = quorin::CommandFunction(command);
  const std::size_t n = length >= 0 ? static_cast<std::size_t>(length) : data.size();
  Bytes frame{address, function, quorin::CommandSub(command)};
  if (function == quorin::kFnShort) {
    frame.push_back(static_cast<std::uint8_t>(n));
  } else {
    frame.push_back(0);
    frame.push_back(static_cast<std::uint8_t>(n & 0xFF));
    frame.push_back(static_cast<std::uint8_t>(n >> 8));
  }
  frame.insert(frame.end(), data.begin(), data.end());
  return WithCrc(std::move(frame));
}

std::string Hex(std::span<const std::uint8_t> bytes) {
  std::string text;
  char part[4];
  for (std::uint8_t b : bytes) {
    std::snprintf(part, sizeof part, "%02X ", b);
    text += part;
  }
  if (!text.empty()) text.pop_back();
  return text;
}

bool WaitFor(const std::function<bool()>& condition, int timeoutMs) {
  const std::int64_t until = platform::Now() + static_cast<std::int64_t>(timeoutMs) * 1000;
  while (!condition()) {
    if (platform::Now() >= until) return false;
    ::usleep(2000);
  }
  return true;
}

// --- FakeTransport ---------------------------------------------------------------------

void FakeTransport::SetResponder(std::function<FakeReply(const Bytes&)> responder) {
  std::lock_guard lock(mutex_);
  responder_ = std::move(responder);
}

void FakeTransport::QueueReply(FakeReply reply) {
  std::lock_guard lock(mutex_);
  queued_.push_back(std::move(reply));
}

void FakeTransport::InjectStale(Bytes bytes) {
  std::lock_guard lock(mutex_);
  rx_.push_back(std::move(bytes));
}

std::vector<Bytes> FakeTransport::Writes() const {
  std::lock_guard lock(mutex_);
  return writes_;
}

std::vector<std::int64_t> FakeTransport::WriteTimes() const {
  std::lock_guard lock(mutex_);
  return writeTimes_;
}

int FakeTransport::PurgeCount() const {
  std::lock_guard lock(mutex_);
  return purges_;
}

int FakeTransport::OpenCount() const {
  std::lock_guard lock(mutex_);
  return opens_;
}

std::vector<Bytes> FakeTransport::Probes() const {
  std::lock_guard lock(mutex_);
  return probes_;
}

std::vector<int> FakeTransport::WriteCallsAtProbes() const {
  std::lock_guard lock(mutex_);
  return writeCallsAtProbes_;
}

int FakeTransport::ReadTimeout() const {
  std::lock_guard lock(mutex_);
  return readTimeout_;
}

HRESULT FakeTransport::AutoDetect(const std::uint8_t* probe, std::size_t length) {
  std::lock_guard lock(mutex_);
  probes_.emplace_back(probe, probe + length);
  writeCallsAtProbes_.push_back(writeCalls_);
  return autoDetectResult;
}

HRESULT FakeTransport::Write(const std::uint8_t* bytes, std::size_t count, std::size_t* written) {
  std::function<FakeReply(const Bytes&)> responder;
  Bytes request(bytes, bytes + count);
  {
    std::lock_guard lock(mutex_);
    *written = 0;
    ++writeCalls_;
    if (!open_ || failWrites) return E_FAIL;
    *written = shortWrites ? count - 1 : count;
    writes_.push_back(request);
    writeTimes_.push_back(clock_ ? clock_->Now() : platform::Now());
    responder = responder_;
  }
  FakeReply reply;
  if (responder) {
    reply = responder(request);
  } else {
    std::lock_guard lock(mutex_);
    if (!queued_.empty()) {
      reply = std::move(queued_.front());
      queued_.pop_front();
    }
  }
  std::lock_guard lock(mutex_);
  for (Bytes& chunk : reply.chunks) rx_.push_back(std::move(chunk));
  return S_OK;
}

HRESULT FakeTransport::Read(std::uint8_t* buffer, std::size_t capacity, std::size_t* received) {
  std::lock_guard lock(mutex_);
  *received = 0;
  if (!open_) return E_FAIL;
  if (rx_.empty()) {
    if (clock_) clock_->Advance(static_cast<std::int64_t>(readTimeout_) * 1000);
    return S_OK;
  }
  Bytes& chunk = rx_.front();
  const std::size_t n = std::min(capacity, chunk.size());
  std::copy_n(chunk.begin(), n, buffer);
  *received = n;
  if (n == chunk.size())
    rx_.pop_front();
  else
    chunk.erase(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n));
  return S_OK;
}

HRESULT FakeTransport::PurgeRx() {
  std::lock_guard lock(mutex_);
  ++purges_;
  rx_.clear();
  return S_OK;
}

int FakeTransport::SetReadTimeout(int ms) {
  std::lock_guard lock(mutex_);
  return std::exchange(readTimeout_, ms);
}

bool FakeTransport::NeedMoreData(const std::uint8_t* bytes, std::size_t count) {
  return !IsReplyFrameComplete(bytes, count);
}

HRESULT FakeTransport::Open(int port, int) {
  if (onOpen) onOpen();
  std::lock_guard lock(mutex_);
  ++opens_;
  port_ = port;
  open_ = SUCCEEDED(openResult);
  return openResult;
}

void FakeTransport::Close() {
  std::lock_guard lock(mutex_);
  open_ = false;
}

bool FakeTransport::IsOpen() const {
  std::lock_guard lock(mutex_);
  return open_;
}

// --- RecordingSink ---------------------------------------------------------------------

namespace {
RecordingSink::Call MakeCall(const char* what, int key, std::span<const std::uint8_t> bytes = {}) {
  RecordingSink::Call call;
  call.what = what;
  call.key = key;
  call.bytes.assign(bytes.begin(), bytes.end());
  return call;
}
}  // namespace

bool RecordingSink::SetUnitInfo(std::span<const std::uint8_t> data) {
  std::lock_guard lock(mutex_);
  calls_.push_back(MakeCall("unit", 0, data));
  return unitInfoResult;
}

void RecordingSink::StoreDirectory(std::span<const std::uint8_t> entries, std::size_t count) {
  std::lock_guard lock(mutex_);
  Call call = MakeCall("dir", 0, entries);
  call.count = count;
  calls_.push_back(std::move(call));
}

bool RecordingSink::StoreFile(int index, std::span<const std::uint8_t> record) {
  std::lock_guard lock(mutex_);
  calls_.push_back(MakeCall("file", index, record));
  return storeFileResult;
}

void RecordingSink::StoreBlock(std::uint16_t key, std::span<const std::uint8_t> bytes) {
  std::lock_guard lock(mutex_);
  calls_.push_back(MakeCall("block", key, bytes));
}

void RecordingSink::SetHistData(std::uint16_t sequence, std::span<const float> values) {
  std::lock_guard lock(mutex_);
  Call call = MakeCall("hist", sequence);
  call.values.assign(values.begin(), values.end());
  calls_.push_back(std::move(call));
}

void RecordingSink::SetA2dData(std::uint16_t selector, std::uint16_t header,
                               std::span<const std::int16_t> samples) {
  std::lock_guard lock(mutex_);
  Call call = MakeCall("a2d", selector);
  call.header = header;
  call.samples.assign(samples.begin(), samples.end());
  calls_.push_back(std::move(call));
}

std::vector<RecordingSink::Call> RecordingSink::Calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

void RecordingSink::Clear() {
  std::lock_guard lock(mutex_);
  calls_.clear();
}

// --- ExchangeRecorder ------------------------------------------------------------------

void ExchangeRecorder::OnDbNotify(std::uint32_t id, std::int32_t data) {
  if (id != kDbNotifyExchange) return;
  std::lock_guard lock(mutex_);
  values_.push_back(data);
}

std::vector<std::int32_t> ExchangeRecorder::Values() const {
  std::lock_guard lock(mutex_);
  return values_;
}

int ExchangeRecorder::Count(std::int32_t value) const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(std::count(values_.begin(), values_.end(), value));
}
