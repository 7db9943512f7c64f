// CZmGraphObject: the node every part of a chart is made of. A chart is a small tree
// (root, title, axis with its captions, data group with its series); each node carries
// margins, option flags, eight colours and a font, and whatever it does not set itself it
// takes from its nearest ancestor at the moment it is asked. Painting hands one area
// rectangle down the tree; each node takes its strip from it, so the order of the
// children is the layout order.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/graph_geometry.h"
#include "toolkit/graph_painter.h"

// Option bits of a node.
constexpr std::uint32_t kGraphVisible = 0x10000;
constexpr std::uint32_t kGraphXGrid = 0x40;    // vertical lines at the X divisions
constexpr std::uint32_t kGraphYGrid = 0x4000;  // horizontal lines at the Y divisions
constexpr std::uint32_t kGraphAllFlags = 0xFFFFFFFF;

// Colour indexes of a node.
constexpr int kGraphColourBackground = 0;
constexpr int kGraphColourForeground = 1;  // text, series line
constexpr int kGraphColourFrame = 2;       // set by the facade, drawn with by nothing
constexpr int kGraphColourGrid = 3;
constexpr int kGraphColourCount = 8;

class CZmGraphObject;

// Whether a node deletes the child it holds when the slot is emptied or the node goes.
enum class ChildOwnership { kBorrowed, kOwned };

// The children of a node: slots addressed by index, an index stays valid for the node's
// life. Starts with 8 empty slots and doubles when all are taken. A slot that owns its
// child deletes it when the slot is emptied or the list is destroyed; the other slots
// point at members of an enclosing object.
class CZmGraphObjList {
 public:
  CZmGraphObjList();
  ~CZmGraphObjList();
  CZmGraphObjList(const CZmGraphObjList&) = delete;
  CZmGraphObjList& operator=(const CZmGraphObjList&) = delete;

  // The index of the slot the child went into, or -1 when the list could not grow.
  int Add(CZmGraphObject* child, ChildOwnership ownership);
  // The child, or null for an empty slot or an index outside the list.
  CZmGraphObject* Get(int index) const;
  // Empties the slot; an owned child is deleted. False for an index outside the list.
  bool Remove(int index);
  // Forgets the child without deleting it (the child is being destroyed).
  void Forget(const CZmGraphObject* child);
  int SlotCount() const { return static_cast<int>(slots_.size()); }

 private:
  struct Slot {
    CZmGraphObject* child = nullptr;
    bool owned = false;
  };
  std::vector<Slot> slots_;
};

class CZmGraphObject {
 public:
  CZmGraphObject();
  virtual ~CZmGraphObject();
  CZmGraphObject(const CZmGraphObject&) = delete;
  CZmGraphObject& operator=(const CZmGraphObject&) = delete;

  // Puts the child in the lowest empty slot and makes this node its parent; returns the
  // slot index, or -1 (child left detached) when the list cannot grow or the child is
  // null. The pointer form with kOwned and the unique_ptr form hand the child over.
  int AddChild(CZmGraphObject* child, ChildOwnership ownership);
  int AddChild(std::unique_ptr<CZmGraphObject> child);
  // Detaches the child of the slot, deletes it when the slot owns it and empties the
  // slot: 1, or 0 for an index outside the list (an empty slot inside it gives 1).
  int RemoveChild(int index);
  CZmGraphObject* GetChild(int index) const;
  CZmGraphObject* GetParent() const { return parent_; }

  // Virtual operations in the order of the node protocol.
  // Sets or clears the visible bit; returns the previous visibility (0 or kGraphVisible).
  virtual std::uint32_t Show(bool show);
  virtual std::uint32_t IsVisible();
  // Bits set or cleared here stop inheriting from the parent.
  virtual void ModifyFlags(std::uint32_t clear, std::uint32_t set);
  // Own bits, plus the parent's bits that were not set or cleared here.
  virtual std::uint32_t GetFlags(std::uint32_t mask = kGraphAllFlags);
  virtual void SetMargins(const GraphRect& margins);
  virtual GraphRect GetMargins();
  virtual COLORREF SetForeColor(COLORREF colour);
  // Returns the previous own colour; an index outside 0 to 7 changes nothing and returns
  // kGraphNoColour. kGraphNoColour as the new colour gives the index back to the parent.
  virtual COLORREF SetColor(int index, COLORREF colour);
  virtual COLORREF GetForeColor();
  // The own colour, else the nearest ancestor's, else kGraphNoColour.
  virtual COLORREF GetColor(int index);
  // Stores the font (null: use the parent's) and returns the previous one; a font shared
  // between nodes lives as long as any of them holds it.
  virtual std::shared_ptr<const GraphFont> SetFont(std::shared_ptr<const GraphFont> font);
  // The own font, else the nearest ancestor's, else null.
  virtual const GraphFont* GetFont();
  virtual void Clear();
  // Takes this node's share of the area and paints; 0 when hidden (nothing painted).
  virtual int Paint(IGraphPainter& painter, GraphRect& area);
  // The pass after the whole tree painted, children in reverse order; 0 when hidden.
  virtual int PaintOverlay(IGraphPainter& painter);
  // Tick-label hooks: an owner may rewrite the text. Forwarded to the parent.
  virtual void FormatXLabel(std::string& text, double value, double minimum, double maximum);
  virtual void FormatYLabel(std::string& text, double value, double minimum, double maximum);
  // The device points below this node are stale.
  virtual void InvalidateLayout();
  // Data to pixels and back: forwarded to the parent; without one, the identity
  // (truncated toward zero into pixels).
  virtual GraphPoint DataToDevice(const GraphRect& area, double x, double y);
  virtual std::pair<double, double> DeviceToData(int px, int py);

 protected:
  // Calls fn on each child in slot order.
  template <typename Fn>
  void ForEachChild(Fn&& fn) const {
    if (!children_) return;
    for (int i = 0; i < children_->SlotCount(); ++i)
      if (CZmGraphObject* child = children_->Get(i)) fn(*child);
  }
  // Paints the children in slot order with the same area (the base Paint).
  int PaintChildren(IGraphPainter& painter, GraphRect& area);

 private:
  friend class CZmGraphObjList;

  GraphRect margins_;
  CZmGraphObject* parent_ = nullptr;
  std::unique_ptr<CZmGraphObjList> children_;
  std::shared_ptr<const GraphFont> font_;
  std::uint32_t flags_ = kGraphVisible;
  std::uint32_t localMask_ = 0;
  std::array<COLORREF, kGraphColourCount> colours_;
};

// The rectangle less the margins on each side.
GraphRect ShrinkRect(const GraphRect& rect, const GraphRect& margins);
