/*
 * Implements the node of the chart tree and the slot list for its children. Questions travel up:
 * flags, colours, fonts, label texts and coordinates that a node cannot settle itself are passed
 * to its parent, so a change in an ancestor shows at the next call. Clearing, painting and layout
 * invalidation travel down through the slots. List and child point at each other, so whichever is
 * destroyed first has to cut the other's link.
 */
#include "toolkit/graph_object.h"

#include <new>

namespace {
// Must stay above zero, because Add grows the list by doubling its size.
constexpr int kInitialSlots = 8;
}

// ---- CZmGraphObjList ----

CZmGraphObjList::CZmGraphObjList() : slots_(kInitialSlots) {}

CZmGraphObjList::~CZmGraphObjList() {
  for (Slot& slot : slots_) {
    if (!slot.child) continue;
    CZmGraphObject* child = slot.child;
    slot.child = nullptr;
    child->parent_ = nullptr;  // so that the child does not look for us while we go
    if (slot.owned) delete child;
  }
}

int CZmGraphObjList::Add(CZmGraphObject* child, ChildOwnership ownership) {
  const bool owned = ownership == ChildOwnership::kOwned;
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    if (!slots_[i].child) {
      slots_[i] = {child, owned};
      return static_cast<int>(i);
    }
  }
  // A full list of 8 slots becomes 16 and the child goes into slot 8. If the allocation fails,
  // resize leaves the slots as they were, so indexes already handed out still hold.
  const std::size_t first_new = slots_.size();
  try {
    slots_.resize(slots_.size() * 2);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  slots_[first_new] = {child, owned};
  return static_cast<int>(first_new);
}

CZmGraphObject* CZmGraphObjList::Get(int index) const {
  if (index < 0 || index >= SlotCount()) return nullptr;
  return slots_[static_cast<std::size_t>(index)].child;
}

bool CZmGraphObjList::Remove(int index) {
  if (index < 0 || index >= SlotCount()) return false;
  Slot& slot = slots_[static_cast<std::size_t>(index)];
  CZmGraphObject* child = slot.child;
  const bool owned = slot.owned;
  // Emptied before the delete, so that code run by the child's destructor no longer finds it here;
  // the cleared parent_ spares that destructor its call to Forget.
  slot = {};
  if (child) {
    child->parent_ = nullptr;
    if (owned) delete child;
  }
  return true;
}

void CZmGraphObjList::Forget(const CZmGraphObject* child) {
  for (Slot& slot : slots_)
    if (slot.child == child) slot = {};
}

// ---- CZmGraphObject ----

CZmGraphObject::CZmGraphObject() { colours_.fill(kGraphNoColour); }

// Members of a derived class are destroyed before its CZmGraphObject part, so parent_->children_
// still exists for them here; without Forget the list's destructor would later write to a dead
// child.
CZmGraphObject::~CZmGraphObject() {
  // A member node destroyed before its enclosing parent leaves no dangling slot behind.
  if (parent_ && parent_->children_) parent_->children_->Forget(this);
}

int CZmGraphObject::AddChild(CZmGraphObject* child, ChildOwnership ownership) {
  if (!child) return -1;
  if (!children_) {
    children_.reset(new (std::nothrow) CZmGraphObjList());
    if (!children_) return -1;
  }
  const int index = children_->Add(child, ownership);
  if (index >= 0) child->parent_ = this;
  return index;
}

// Ownership is released only once a slot holds the child; on -1 the parameter still owns it and
// deletes it.
int CZmGraphObject::AddChild(std::unique_ptr<CZmGraphObject> child) {
  const int index = AddChild(child.get(), ChildOwnership::kOwned);
  if (index >= 0) child.release();
  return index;
}

int CZmGraphObject::RemoveChild(int index) {
  if (!children_) return 0;
  return children_->Remove(index) ? 1 : 0;
}

CZmGraphObject* CZmGraphObject::GetChild(int index) const {
  return children_ ? children_->Get(index) : nullptr;
}

std::uint32_t CZmGraphObject::Show(bool show) {
  const std::uint32_t previous = IsVisible();
  if (show)
    ModifyFlags(0, kGraphVisible);
  else
    ModifyFlags(kGraphVisible, 0);
  return previous;
}

std::uint32_t CZmGraphObject::IsVisible() { return GetFlags(kGraphAllFlags) & kGraphVisible; }

void CZmGraphObject::ModifyFlags(std::uint32_t clear, std::uint32_t set) {
  localMask_ |= clear | set;
  flags_ = (flags_ & ~clear) | set;
}

// Under a parent reporting 0x10040, a fresh child (flags_ 0x10000, localMask_ 0) reports 0x10040
// too; after ModifyFlags(0x40, 0) on the child, the mask drops the parent's 0x40 and 0x10000
// remains. As flags_ starts with the visible bit, a child of a hidden parent still reports itself
// visible: it stays unpainted because the parent's Paint returns before reaching it.
std::uint32_t CZmGraphObject::GetFlags(std::uint32_t mask) {
  if (!parent_) return flags_ & mask;
  return ((parent_->GetFlags(kGraphAllFlags) & ~localMask_) | flags_) & mask;
}

void CZmGraphObject::SetMargins(const GraphRect& margins) { margins_ = margins; }

GraphRect CZmGraphObject::GetMargins() { return margins_; }

COLORREF CZmGraphObject::SetForeColor(COLORREF colour) {
  return SetColor(kGraphColourForeground, colour);
}

COLORREF CZmGraphObject::SetColor(int index, COLORREF colour) {
  if (index < 0 || index >= kGraphColourCount) return kGraphNoColour;
  const COLORREF previous = colours_[static_cast<std::size_t>(index)];
  colours_[static_cast<std::size_t>(index)] = colour;
  return previous;
}

COLORREF CZmGraphObject::GetForeColor() { return GetColor(kGraphColourForeground); }

COLORREF CZmGraphObject::GetColor(int index) {
  if (index >= 0 && index < kGraphColourCount &&
      colours_[static_cast<std::size_t>(index)] != kGraphNoColour)
    return colours_[static_cast<std::size_t>(index)];
  return parent_ ? parent_->GetColor(index) : kGraphNoColour;
}

std::shared_ptr<const GraphFont> CZmGraphObject::SetFont(std::shared_ptr<const GraphFont> font) {
  std::swap(font, font_);
  return font;
}

const GraphFont* CZmGraphObject::GetFont() {
  if (font_) return font_.get();
  return parent_ ? parent_->GetFont() : nullptr;
}

void CZmGraphObject::Clear() {
  ForEachChild([](CZmGraphObject& child) { child.Clear(); });
}

int CZmGraphObject::Paint(IGraphPainter& painter, GraphRect& area) {
  if (!IsVisible()) return 0;
  return PaintChildren(painter, area);
}

// The area goes by reference, so what one child cuts off is gone for the next. Results are
// ignored: a hidden child does not stop its siblings.
int CZmGraphObject::PaintChildren(IGraphPainter& painter, GraphRect& area) {
  ForEachChild([&](CZmGraphObject& child) { child.Paint(painter, area); });
  return 1;
}

int CZmGraphObject::PaintOverlay(IGraphPainter& painter) {
  if (!IsVisible()) return 0;
  if (children_) {
    for (int i = children_->SlotCount() - 1; i >= 0; --i)
      if (CZmGraphObject* child = children_->Get(i)) child->PaintOverlay(painter);
  }
  return 1;
}

void CZmGraphObject::FormatXLabel(std::string& text, double value, double minimum, double maximum) {
  if (parent_) parent_->FormatXLabel(text, value, minimum, maximum);
}

void CZmGraphObject::FormatYLabel(std::string& text, double value, double minimum, double maximum) {
  if (parent_) parent_->FormatYLabel(text, value, minimum, maximum);
}

void CZmGraphObject::InvalidateLayout() {
  ForEachChild([](CZmGraphObject& child) { child.InvalidateLayout(); });
}

GraphPoint CZmGraphObject::DataToDevice(const GraphRect& area, double x, double y) {
  if (parent_) return parent_->DataToDevice(area, x, y);
  return {TruncateToInt(x), TruncateToInt(y)};
}

std::pair<double, double> CZmGraphObject::DeviceToData(int px, int py) {
  if (parent_) return parent_->DeviceToData(px, py);
  return {static_cast<double>(px), static_cast<double>(py)};
}

// Margins {1, 1, 2, 2} turn {0, 0, 100, 50} into {1, 1, 98, 48}. Nothing is clamped, so large
// margins can give a negative width or height.
GraphRect ShrinkRect(const GraphRect& rect, const GraphRect& margins) {
  return {rect.left + margins.left, rect.top + margins.top, rect.right - margins.right,
          rect.bottom - margins.bottom};
}
