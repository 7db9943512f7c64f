/*
 * Keeps one cyclic A/D request in the target data manager and chooses what it asks for next after
 * each stored reply. The scanner holds the request, whose notifier points back only weakly, so the
 * request does not keep the scanner alive. A chart count shared by the whole process decides
 * whether requests go out.
 */
#include "views/a2d_scanner.h"

#include "comm/quorin_protocol.h"
#include "comm/scan_item_notifier.h"
#include "comm/scan_item_quorin.h"
#include "comm/target_data_mgr.h"

namespace {

std::atomic<int> visibleCharts{0};

// The A/D request, whose own reply parser the scanner calls from its reply hook.
class A2dScanItem final : public ScanItemQuorin {
 public:
  using ScanItemQuorin::ScanItemQuorin;
  bool StoreReply(std::span<const std::uint8_t> reply) { return ParseReplyImpl(reply); }
};

// Reaches the scanner only while it lives: the request outlives the last chart.
class A2dScanNotifier final : public ScanItemNotifier {
 public:
  explicit A2dScanNotifier(std::weak_ptr<A2dScanner> owner) : owner_(std::move(owner)) {}

  int RequestHook(ScanItem& item, std::span<std::uint8_t> buffer) override {
    // The locked pointer keeps the scanner alive for the length of the call; -1 is the same answer
    // as with no visible chart.
    const std::shared_ptr<A2dScanner> owner = owner_.lock();
    return owner ? owner->CheckActive(item, buffer) : -1;
  }
  bool ReplyHook(ScanItem& item, std::span<const std::uint8_t> reply) override {
    const std::shared_ptr<A2dScanner> owner = owner_.lock();
    return owner ? owner->HandleReply(item, reply) : true;
  }

 private:
  std::weak_ptr<A2dScanner> owner_;
};

}  // namespace

std::shared_ptr<A2dScanner> A2dScanner::Create(CTargetDataMgr& data) {
  // The notifier needs a weak pointer to the scanner, which exists only once a shared_ptr owns it,
  // so the request is built here and not in the constructor.
  std::shared_ptr<A2dScanner> scanner(new A2dScanner(data));
  auto notifier = std::make_shared<A2dScanNotifier>(scanner);
  scanner->item_ = MakeScanItem<A2dScanItem>(quorin::kConfiguredAddress, kCommand, kRate,
                                             kSelectBoth8Bit, std::move(notifier));
  data.AddCyclic(scanner->item_);
  return scanner;
}

A2dScanner::~A2dScanner() {
  // The data manager was given the request too, so it is switched off rather than just released.
  if (item_) item_->SetActive(false);
}

// Eight-bit mode wins over the direction flags, and a disabled upstream is tested before a
// disabled downstream. With both enabled the directions alternate: kSelectUp in the low four bits
// gives kSelectDown, and any other value gives kSelectUp. The coarse bit is added afresh each
// time.
std::uint32_t A2dScanner::NextSelector(std::uint32_t argument, bool eightBit, bool upEnabled,
                                       bool downEnabled, bool coarse) {
  std::uint32_t selector = argument & 0x0F;
  if (eightBit)
    selector = kSelectBoth8Bit;
  else if (!upEnabled)
    selector = kSelectDown;
  else if (!downEnabled)
    selector = kSelectUp;
  else
    selector = selector == kSelectUp ? kSelectDown : kSelectUp;
  if (coarse) selector |= kCoarseBit;
  return selector;
}

int A2dScanner::CheckActive(ScanItem&, std::span<std::uint8_t>) {
  return VisibleCharts() > 0 ? 0 : -1;
}

bool A2dScanner::HandleReply(ScanItem& item, std::span<const std::uint8_t> reply) {
  auto* own = dynamic_cast<A2dScanItem*>(&item);
  if (!own || !own->StoreReply(reply)) return true;  // the same direction is asked again
  item.SetArgument(
      NextSelector(item.Argument(), EightBitMode(), UpEnabled(), DownEnabled(), data_.IsCoarse()));
  return true;
}

void A2dScanner::ChangeVisibleCharts(int delta) { visibleCharts.fetch_add(delta); }

int A2dScanner::VisibleCharts() { return visibleCharts.load(); }
