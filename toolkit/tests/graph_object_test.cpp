// The chart node protocol: flag, colour and font inheritance, child slots and ownership,
// the shared paint area, and the growable storage of series.
#include "toolkit/graph_object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/recording_painter.h"
#include "toolkit/graph_data_storage.h"

namespace {

// A node that reports what happened to it.
class ProbeNode : public CZmGraphObject {
 public:
  // The node takes takeTop off the top of the shared area before its children paint. The log and
  // the deleted flag may be null; when given, both must outlive the node, because it writes
  // through the pointers.
  ProbeNode(std::string name, std::vector<std::string>* log, bool* deleted = nullptr,
            int takeTop = 0)
      : name_(std::move(name)), log_(log), deleted_(deleted), takeTop_(takeTop) {}
  ~ProbeNode() override {
    // This runs in the destructor, so a test can still see the deletion once the node itself can
    // no longer be asked.
    if (deleted_) *deleted_ = true;
  }
  int Paint(IGraphPainter& painter, GraphRect& area) override {
    // A hidden node returns before it logs or takes space, so its takeTop leaves the area as it
    // was for the siblings after it.
    if (!IsVisible()) return 0;
    // The top is logged before this node's own share is taken, so the entry shows what the earlier
    // siblings left over.
    if (log_) log_->push_back(name_ + " paint top=" + std::to_string(area.top));
    area.top += takeTop_;
    return CZmGraphObject::Paint(painter, area);
  }
  int PaintOverlay(IGraphPainter& painter) override {
    // There is no visibility check here, unlike in Paint, which is why a hidden node still appears
    // in the overlay order expected below.
    if (log_) log_->push_back(name_ + " overlay");
    return CZmGraphObject::PaintOverlay(painter);
  }
  // Answers index 8 itself, to show that children ask their parent for it.
  COLORREF GetColor(int index) override {
    return index == 8 ? 0x123456 : CZmGraphObject::GetColor(index);
  }

 private:
  std::string name_;
  std::vector<std::string>* log_;
  bool* deleted_;
  int takeTop_;
};

// The nodes are plain members, so they are added as borrowed: a parent must not delete them.
// Members are destroyed in reverse order, so leaf goes before mid and mid before root, and each
// child leaves while its parent still exists.
struct Tree {
  CZmGraphObject root, mid, leaf;
  Tree() {
    root.AddChild(&mid, ChildOwnership::kBorrowed);
    mid.AddChild(&leaf, ChildOwnership::kBorrowed);
  }
};

// Each setup runs on a fresh Tree, and the answer is then read at the leaf. The expected value is
// the flag bits themselves, not a truth value.
struct FlagCase {
  const char* name;
  std::function<void(Tree&)> setup;
  std::uint32_t mask;
  std::uint32_t expected;
};

TEST(GraphObjectFlags, InheritAndOverrideAlongTheTree) {
  const FlagCase cases[] = {
      {"untouched leaf under hidden root counts as visible", [](Tree& t) { t.root.Show(false); },
       kGraphVisible, kGraphVisible},
      {"leaf hidden itself stays hidden under shown root",
       [](Tree& t) {
         // The leaf is hidden first and the root shown afterwards, so the case also proves that a
         // later change at the root does not undo what the leaf decided for itself.
         t.leaf.Show(false);
         t.root.Show(true);
       },
       kGraphVisible, 0},
      {"bit set at the root reaches the leaf", [](Tree& t) { t.root.ModifyFlags(0, kGraphXGrid); },
       kGraphXGrid, kGraphXGrid},
      {"bit cleared on the way is not inherited",
       [](Tree& t) {
         // The first argument of ModifyFlags names the bits to clear, the second the bits to set.
         // The root sets the bit and mid clears it, and the nearest node that decided wins, so the
         // leaf reads 0.
         t.root.ModifyFlags(0, kGraphXGrid);
         t.mid.ModifyFlags(kGraphXGrid, 0);
       },
       kGraphXGrid, 0},
      {"leaf's own set bit beats the middle's clear",
       [](Tree& t) {
         t.mid.ModifyFlags(kGraphYGrid, 0);
         t.leaf.ModifyFlags(0, kGraphYGrid);
       },
       kGraphYGrid, kGraphYGrid},
      {"mask limits the answer", [](Tree& t) { t.root.ModifyFlags(0, kGraphXGrid | kGraphYGrid); },
       kGraphYGrid, kGraphYGrid},
  };
  for (const FlagCase& c : cases) {
    SCOPED_TRACE(c.name);
    Tree tree;
    c.setup(tree);
    EXPECT_EQ(tree.leaf.GetFlags(c.mask), c.expected);
  }
}

TEST(GraphObjectFlags, ShowReportsThePreviousVisibility) {
  CZmGraphObject node;
  // Show returns the old visibility bit. A new node is visible, so the first call gives
  // kGraphVisible; the second finds the node already hidden and gives 0.
  EXPECT_EQ(node.Show(false), kGraphVisible);
  EXPECT_EQ(node.Show(false), 0u);
  EXPECT_EQ(node.IsVisible(), 0u);
  EXPECT_EQ(node.Show(true), 0u);
  EXPECT_EQ(node.IsVisible(), kGraphVisible);
}

TEST(GraphObjectColours, LookupFallsBackToTheNearestAncestor) {
  ProbeNode root("root", nullptr);
  CZmGraphObject child;
  root.AddChild(&child, ChildOwnership::kBorrowed);
  root.SetColor(kGraphColourGrid, 0x808080);
  root.SetColor(kGraphColourForeground, 0x00FF00);
  child.SetForeColor(0x0000FF);

  struct {
    int index;
    COLORREF expected;
  } const cases[] = {
      {kGraphColourForeground, 0x0000FF},  // own colour
      {kGraphColourGrid, 0x808080},        // the parent's
      {kGraphColourBackground, kGraphNoColour},
      {8, 0x123456},  // outside 0 to 7: straight to the parent
      {-1, kGraphNoColour},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(child.GetColor(c.index), c.expected);
  }

  // A parent's change shows at once in a child without a colour of its own.
  root.SetColor(kGraphColourGrid, 0x111111);
  EXPECT_EQ(child.GetColor(kGraphColourGrid), 0x111111u);
  // Giving the sentinel back hands the index to the parent again.
  EXPECT_EQ(child.SetForeColor(kGraphNoColour), 0x0000FFu);
  // With its own 0x0000FF gone, the child's foreground resolves to the root's 0x00FF00 again.
  EXPECT_EQ(child.GetForeColor(), 0x00FF00u);
}

TEST(GraphObjectColours, SetColorOutsideTheTableChangesNothing) {
  CZmGraphObject node;
  node.SetColor(0, 0x010101);
  EXPECT_EQ(node.SetColor(8, 0xABCDEF), kGraphNoColour);
  EXPECT_EQ(node.SetColor(-1, 0xABCDEF), kGraphNoColour);
  // The returned old value is still 0x010101, so neither refused index spilled into slot 0. The
  // loop after it checks the other slots.
  EXPECT_EQ(node.SetColor(0, 0x020202), 0x010101u);
  for (int i = 1; i < kGraphColourCount; ++i) EXPECT_EQ(node.GetColor(i), kGraphNoColour) << i;
}

TEST(GraphObjectFonts, OwnFontElseTheParentsAndSharedFontsOutliveTheirSetter) {
  CZmGraphObject root, child;
  root.AddChild(&child, ChildOwnership::kBorrowed);
  EXPECT_EQ(child.GetFont(), nullptr);

  auto shared = std::make_shared<const GraphFont>(GraphFont{"Arial", -12});
  root.SetFont(shared);
  EXPECT_EQ(child.GetFont(), shared.get());
  child.SetFont(shared);
  // The child set the same font itself, so clearing the root's must not make the child's lookup
  // fall through to the root's null.
  const std::shared_ptr<const GraphFont> previous = root.SetFont(nullptr);
  EXPECT_EQ(previous, shared);  // handed back, not destroyed
  shared.reset();
  ASSERT_NE(child.GetFont(), nullptr);
  EXPECT_EQ(child.GetFont()->height, -12);
}

TEST(GraphObjectChildren, SlotsGrowStayStableAndAreReused) {
  CZmGraphObject parent;
  // Declared after parent, so the children are destroyed first and leave their slots while the
  // parent still exists.
  std::vector<std::unique_ptr<CZmGraphObject>> members;
  for (int i = 0; i < 9; ++i) {
    members.push_back(std::make_unique<CZmGraphObject>());
    EXPECT_EQ(parent.AddChild(members.back().get(), ChildOwnership::kBorrowed),
              i);  // the ninth doubles the list
  }
  EXPECT_EQ(parent.GetChild(8), members[8].get());
  // Index 9 lies inside the doubled list but its slot is empty, while -1 lies outside; both read
  // as null.
  EXPECT_EQ(parent.GetChild(9), nullptr);
  EXPECT_EQ(parent.GetChild(-1), nullptr);

  EXPECT_EQ(parent.RemoveChild(3), 1);
  EXPECT_EQ(members[3]->GetParent(), nullptr);
  EXPECT_EQ(parent.GetChild(3), nullptr);
  EXPECT_EQ(parent.RemoveChild(3), 1);              // an empty slot inside the list
  // Eight slots doubled make 16, so 15 is the last valid index and 16 the first one outside.
  EXPECT_EQ(parent.RemoveChild(16), 0);             // outside the list
  EXPECT_EQ(parent.GetChild(4), members[4].get());  // the others keep their index

  CZmGraphObject late;
  EXPECT_EQ(parent.AddChild(&late, ChildOwnership::kBorrowed), 3);  // the lowest empty slot
  EXPECT_EQ(late.GetParent(), &parent);

  CZmGraphObject childless;
  // Without children there is no list yet, so even index 0 is outside and gives 0, where an
  // emptied slot inside a list gave 1.
  EXPECT_EQ(childless.RemoveChild(0), 0);
  EXPECT_EQ(childless.AddChild(nullptr, ChildOwnership::kBorrowed), -1);
}

TEST(GraphObjectChildren, OwnedChildrenAreDeletedMembersAreNot) {
  // The flags stand outside the block because the destructors write to them while the block is
  // being left.
  bool ownedGone = false, memberGone = false, listOwnedGone = false;
  {
    CZmGraphObject parent;
    ProbeNode member("member", nullptr, &memberGone);
    // The unique_ptr overload hands the node to the parent. The returned slot index is what
    // RemoveChild needs to delete it later.
    const int owned = parent.AddChild(std::make_unique<ProbeNode>("owned", nullptr, &ownedGone));
    parent.AddChild(&member, ChildOwnership::kBorrowed);
    parent.AddChild(std::make_unique<ProbeNode>("kept", nullptr, &listOwnedGone));

    EXPECT_EQ(parent.RemoveChild(owned), 1);
    EXPECT_TRUE(ownedGone);
    EXPECT_FALSE(memberGone);
    EXPECT_FALSE(listOwnedGone);
  }  // the member goes before its parent here, the list deletes the last owned child
  EXPECT_TRUE(memberGone);
  EXPECT_TRUE(listOwnedGone);
}

TEST(GraphObjectChildren, AMemberDestroyedFirstLeavesNoDanglingSlot) {
  CZmGraphObject parent;
  {
    CZmGraphObject member;
    EXPECT_EQ(parent.AddChild(&member, ChildOwnership::kBorrowed), 0);
  }
  // The dying child must empty its parent's slot, or the Paint below would call into a destroyed
  // object.
  EXPECT_EQ(parent.GetChild(0), nullptr);
  RecordingPainter painter;
  GraphRect area{0, 0, 100, 100};
  EXPECT_EQ(parent.Paint(painter, area), 1);
}

TEST(GraphObjectPaint, ChildrenShareTheAreaInSlotOrderAndOverlayRunsBackwards) {
  std::vector<std::string> log;
  ProbeNode root("root", &log);
  ProbeNode first("first", &log, nullptr, 10);
  // Were this node's 100 taken although it is hidden, the second child would log top=110 instead
  // of top=10.
  ProbeNode hidden("hidden", &log, nullptr, 100);
  ProbeNode second("second", &log, nullptr, 5);
  root.AddChild(&first, ChildOwnership::kBorrowed);
  root.AddChild(&hidden, ChildOwnership::kBorrowed);
  root.AddChild(&second, ChildOwnership::kBorrowed);
  hidden.Show(false);

  RecordingPainter painter;
  GraphRect area{0, 0, 200, 100};
  EXPECT_EQ(root.Paint(painter, area), 1);
  // The first child takes 10 and the second 5, which leaves the top at 15.
  EXPECT_EQ(area.top, 15);  // what the children took is gone for whoever comes next
  root.PaintOverlay(painter);
  const std::vector<std::string> expected = {
      "root paint top=0", "first paint top=0", "second paint top=10", "root overlay",
      "second overlay",   "hidden overlay",    "first overlay"};
  EXPECT_EQ(log, expected);

  log.clear();
  root.Show(false);
  area = {0, 0, 200, 100};
  // A hidden root stops the whole subtree: its visible children log nothing and take nothing from
  // the area.
  EXPECT_EQ(root.Paint(painter, area), 0);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(area.top, 0);
}

TEST(GraphObjectMapping, ARootMapsByTruncationAndChildrenAskTheirParent) {
  CZmGraphObject root, child;
  root.AddChild(&child, ChildOwnership::kBorrowed);
  // Truncation goes towards zero, so -2.7 becomes -2 and not -3. The root does not clamp either:
  // -2 lies outside the area passed in.
  EXPECT_EQ(child.DataToDevice({0, 0, 10, 10}, 3.9, -2.7), (GraphPoint{3, -2}));
  // A value too large for the integer saturates and NaN becomes 0. A bare cast of either would be
  // undefined behaviour.
  EXPECT_EQ(child.DataToDevice({}, 1e30, std::nan("")), (GraphPoint{INT32_MAX, 0}));
  EXPECT_EQ(child.DeviceToData(4, 5), (std::pair<double, double>{4.0, 5.0}));
}

TEST(GraphDataStorage, GrowsInWholeGranulesAndKeepsItsValues) {
  struct {
    std::size_t request;
    // The expected capacity is (request / 16384 + 1) granules of 16384, so an exact multiple
    // already gets one more: 16384 gives 32768, and 40000 gives 3 * 16384 = 49152. The smaller
    // request of 100 keeps the 32768 it finds.
    std::size_t capacity;
  } const steps[] = {{1, 16384}, {16383, 16384}, {16384, 32768}, {100, 32768}, {40000, 49152}};
  XDataStorage<int> storage;
  for (const auto& s : steps) {
    SCOPED_TRACE(s.request);
    int* data = storage.Resize(s.request);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(storage.Count(), s.request);
    EXPECT_EQ(storage.Capacity(), s.capacity);
    data[0] = 7;
  }
  EXPECT_EQ(storage.Data()[39999], 0);  // new memory is zero
  // This needs four granules, 65536, so the storage has to grow beyond 49152. A pointer from an
  // earlier Resize must not be used after such a call.
  storage.Resize(50000);
  EXPECT_EQ(storage.Data()[0], 7);  // elements in use survive the move
  // Clear only drops the count and keeps the memory for refilling, whereas Resize(0) gives it up
  // and leaves a null pointer.
  storage.Clear();
  EXPECT_EQ(storage.Count(), 0u);
  EXPECT_EQ(storage.Capacity(), 65536u);
  EXPECT_EQ(storage.Resize(0), nullptr);
  EXPECT_EQ(storage.Capacity(), 0u);
  EXPECT_EQ(storage.Data(), nullptr);
}

}  // namespace
