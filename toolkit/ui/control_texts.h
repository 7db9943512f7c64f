// The texts the toolkit's own dialogs and controls show. They are string-table entries:
// the edition's or the program's table (LoadText) may replace them, and where neither has
// the id the toolkit's built-in English text is used.
#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <utility>

// String ids of the toolkit's texts; the program's own table keeps clear of 64000-64099.
enum ControlTextId : std::uint32_t {
  kTextOk = 64000,                // "OK"
  kTextCancel = 64001,            // "Cancel"
  kTextPopupEditCaption = 64002,  // "Please enter a value"
  kTextProgressCaption = 64003,   // "Dialog"
  kTextProgressCounter = 64004,   // "-" (the counter before the first position)
  kTextStaticLedToolTip = 64005,  // "StaticLed" (the LED's tool-tip before its first text)
  kTextProgressCount = 64006,     // "%ld of %ld" (position, then range high)
};

std::string ControlText(std::uint32_t id);
QString ControlQText(std::uint32_t id);

// A text given either literally or as a string id, as the Win32 resource convention has it:
// a "pointer" below 0x10000 is a string id.
class TextRef {
 public:
  TextRef() = default;
  TextRef(std::string text) : text_(std::move(text)) {}   // NOLINT: implicit by design
  TextRef(const char* text) : text_(text ? text : "") {}  // NOLINT: implicit by design
  static TextRef Id(std::uint32_t id) {
    TextRef ref;
    ref.id_ = id;
    return ref;
  }

  bool IsId() const { return id_ != 0; }
  std::uint32_t IdValue() const { return id_; }
  // The literal text, or the text of the id (the toolkit's texts included).
  std::string Resolve() const { return id_ ? ControlText(id_) : text_; }

 private:
  std::uint32_t id_ = 0;
  std::string text_;
};
