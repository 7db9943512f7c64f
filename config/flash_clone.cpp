#include "config/flash_clone.h"

#include <cstdio>
#include <fstream>

#include "comm/polling_pause.h"
#include "comm/quorin_protocol.h"
#include "comm/scan_item_quorin.h"
#include "comm/target_data_mgr.h"
#include "config/unit_serial_text.h"
#include "platform/byte_codec.h"
#include "platform/compound_file.h"
#include "platform/util_object.h"
#include "toolkit/code_file.h"
#include "toolkit/id_exception.h"
#include "toolkit/prompt.h"
#include "toolkit/quorin_clone_api.h"
#include "toolkit/resource_data.h"

namespace {

constexpr std::uint16_t kCmdReadFlashWords =
    quorin::MakeCommand(quorin::kFnLong, quorin::kSubReadFlashWords);
constexpr int kAttempts = 3;
constexpr int kReplyTimeoutMs = 1000;
constexpr std::size_t kRequestBytes = 12;
constexpr std::size_t kArgumentBytes = 6;

constexpr std::uint32_t kTextFlashReadFailed = 18292;
constexpr std::uint32_t kTextHexFailed = 18276;
constexpr std::uint32_t kTextNoValidData = 18136;
constexpr std::uint32_t kTextInvalidStream = 18110;
constexpr std::uint32_t kTextWriteFailed = 18298;
constexpr std::uint32_t kTextOpenForSaveFailed = 18285;

std::uint32_t TextOf(codefile::CodeFileError error) {
  switch (error) {
    case codefile::CodeFileError::kNoValidData: return kTextNoValidData;
    case codefile::CodeFileError::kInvalidStream: return kTextInvalidStream;
    case codefile::CodeFileError::kOpenFailed: return kTextOpenForSaveFailed;
    default: return kTextWriteFailed;
  }
}

bool InOtp(std::uint32_t wordAddress) {
  return wordAddress >= kOtpFirstWord && wordAddress <= kOtpLastWord;
}

}  // namespace

std::vector<CloneRequestPlan> PlanCloneRequests(std::span<const FlashArea> areas) {
  std::vector<CloneRequestPlan> plan;
  for (const FlashArea& area : areas)
    for (std::uint32_t at = 0; at < area.words; at += kCloneRequestWords)
      plan.push_back(
          {area.wordAddress + at,
           static_cast<std::uint16_t>(std::min<std::uint32_t>(kCloneRequestWords, area.words - at)),
           area.label});
  return plan;
}

CFlashClone::CFlashClone(CTargetDataMgr& data, std::span<const FlashArea> areas)
    : data_(data),
      areas_(areas),
      notifier_(std::make_shared<ScanItemNotifierT<CFlashClone>>(this, &CFlashClone::BuildRequest,
                                                                 &CFlashClone::HandleReply)) {}

CFlashClone::~CFlashClone() = default;

CFlashClone::Request* CFlashClone::RequestOf(const ScanItem& item) {
  for (Request& r : requests_)
    if (r.item.get() == &item) return &r;
  return nullptr;
}

int CFlashClone::BuildRequest(ScanItem& item, std::span<std::uint8_t> buffer) {
  const Request* request = RequestOf(item);
  if (!request || buffer.size() < kRequestBytes) return -1;
  buffer[0] = item.TargetAddress();
  buffer[1] = quorin::kFnLong;
  buffer[2] = quorin::kSubReadFlashWords;
  buffer[3] = 0;
  platform::WriteLe16(buffer, 4, kArgumentBytes);
  platform::WriteLe32(buffer, 6, request->wordAddress);
  platform::WriteLe16(buffer, 10, request->words);
  return static_cast<int>(kRequestBytes);
}

bool CFlashClone::HandleReply(ScanItem& item, std::span<const std::uint8_t> reply) {
  Request* request = RequestOf(item);
  if (!request) return false;
  // Only the reply to this request: function, sub-command without the exception bit, a
  // length that is exactly the bytes received, and the address and count asked for.
  if (reply.size() < quorin::kOffLongData + kArgumentBytes || reply[1] != quorin::kFnLong ||
      reply[2] != quorin::kSubReadFlashWords)
    return false;
  const std::size_t length = platform::ReadLe16(reply, quorin::kOffLongLength);
  if (quorin::kOffLongData + length != reply.size() || length < kArgumentBytes) return false;
  const auto data = reply.subspan(quorin::kOffLongData, length);
  const std::uint32_t address = platform::ReadLe32(data, 0);
  const std::uint16_t words = platform::ReadLe16(data, 4);
  if (address != request->wordAddress || words != request->words ||
      length != kArgumentBytes + 2u * words)
    return false;
  std::lock_guard lock(mutex_);
  if (request->received) return true;  // a repeated answer adds nothing
  request->received = true;
  if (words == 0) return true;
  Block block;
  block.wordAddress = address;
  block.sizeWord = 2u * words | (InOtp(address) ? kOtpSizeFlag : 0);
  block.data.assign(data.begin() + kArgumentBytes, data.end());
  blocks_.push_back(std::move(block));
  return true;
}

bool CFlashClone::ReadTargetFlash(ICloneProgress* progress) {
  const PollingPause pause(data_);

  requests_.clear();
  {
    std::lock_guard lock(mutex_);
    blocks_.clear();
  }
  for (const CloneRequestPlan& planned : PlanCloneRequests(areas_)) {
    Request r;
    r.wordAddress = planned.wordAddress;
    r.words = planned.words;
    r.label = planned.label;
    r.item = std::make_shared<ScanItemQuorin>(quorin::kConfiguredAddress, kCmdReadFlashWords, 0, 0,
                                              notifier_);
    requests_.push_back(std::move(r));
  }
  unit_ = data_.IsUnitValid() ? data_.GetUnitInfo() : UnitInfo();

  bool ok = true;
  const std::size_t n = requests_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Request& request = requests_[i];
    if (progress && !request.label.empty()) progress->SetLabel(request.label);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
      if (progress) {
        progress->SetPosition(static_cast<int>(i * 100 / n));
        if (progress->CancelConfirmed()) return false;
      }
      if (data_.SubmitAndWait(request.item, kReplyTimeoutMs)) {
        std::lock_guard lock(mutex_);
        if (request.received) break;
      }
    }
    std::lock_guard lock(mutex_);
    if (!request.received) ok = false;  // the run fails; the rest is read all the same
  }
  if (!ok) MessageBoxById(kTextFlashReadFailed);
  return ok;
}

bool CFlashClone::WriteCloneHexFile(const std::filesystem::path& path,
                                    const std::filesystem::path& library) {
  CloneCreateObjFn* factory = nullptr;
  void* object = nullptr;
  if (FAILED(platform::BindFactory(library, &factory)) ||
      factory(this, kCloneWriterObjectType, &object, 0) != S_OK || !object) {
    MessageBoxById(kTextHexFailed);
    return false;
  }
  auto* writer = static_cast<ICloneHexWriter*>(object);
  for (const char* name : {"OTP", "A", "B", "C", "D", "E"})
    for (const FlashArea& area : kFlashAreas)
      if (std::string_view(area.name) == name) writer->AddRegion(area.byteAddress, area.byteSize);
  for (const Block& block : blocks_)
    writer->WriteBlock(block.wordAddress * 2, (block.sizeWord & kOtpSizeFlag) ? 1 : 0,
                       block.data.data(), block.sizeWord & ~kOtpSizeFlag);
  const bool saved = writer->SaveImage(path.string().c_str()) == S_OK;
  writer->Release();
  return saved;
}

std::string CFlashClone::Description() const {
  const std::uint16_t version = unit_.SoftwareVersion();
  char text[256];
  std::snprintf(text, sizeof text, "%d.%02d.%04d.%04d", version / 100, version % 100,
                unit_.FirmwareYear(), unit_.FirmwareMonthDay());
  const std::string softwareVersion = text;
  std::snprintf(text, sizeof text,
                "Quorin Clone from Unit %s\nSoftware Version = %s\nFile Version = %d",
                UnitSerialText(unit_).c_str(), softwareVersion.c_str(), unit_.DataFileVersion());
  return text;
}

bool CFlashClone::WriteCodeFile(const std::filesystem::path& path,
                                std::span<const std::uint8_t> templateBytes) {
  std::vector<codefile::CodeRegion> regions;
  for (const Block& block : blocks_)
    if (!(block.sizeWord & kOtpSizeFlag)) regions.push_back({block.wordAddress, block.data});
  std::string templateData;
  if (templateBytes.empty()) {
    const ResourceData resource("RT_QCFDATA", "QCF_TEMPLATE");
    std::size_t size = 0;
    const auto* bytes = static_cast<const char*>(resource.GetData(size));
    if (!bytes) return false;
    templateData.assign(bytes, size);
  } else {
    templateData.assign(templateBytes.begin(), templateBytes.end());
  }
  // The template goes to a file of its own first; the code file appears only when whole.
  std::filesystem::path working = path;
  working += ".tmp";
  std::error_code ec;
  try {
    {
      std::ofstream out(working, std::ios::binary | std::ios::trunc);
      out.write(templateData.data(), static_cast<std::streamsize>(templateData.size()));
      out.close();
      if (!out) throw IdException(kTextOpenForSaveFailed);
    }
    std::unique_ptr<platform::CompoundFile> file;
    if (FAILED(
            platform::CompoundFile::Open(working, platform::CompoundFile::Mode::kReadWrite, file)))
      throw IdException(kTextOpenForSaveFailed);
    platform::CompoundStorage root = file->Root();
    platform::CompoundStream stream;
    if (FAILED(root.CreateStream(codefile::kApplicationStream, stream)))
      throw IdException(kTextWriteFailed);
    codefile::WriteCodeBlock(codefile::BuildCodeBlock(regions), stream, codefile::ConfiguredKey());
    const std::string description = Description();
    if (FAILED(root.CreateStream(codefile::kDescriptionStream, stream)) ||
        FAILED(stream.Write(description.data(), description.size())) || FAILED(file->Commit()))
      throw IdException(kTextWriteFailed);
    file.reset();
    std::filesystem::rename(working, path, ec);
    if (ec) throw IdException(kTextWriteFailed);
    return true;
  } catch (const codefile::CodeFileException& error) {
    std::filesystem::remove(working, ec);
    MessageBoxById(TextOf(error.Error()));
  } catch (const IdException& error) {
    std::filesystem::remove(working, ec);
    MessageBoxById(error.TextId());
  }
  return false;
}
