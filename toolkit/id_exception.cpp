/*
 * Holds the text carried by the two exception types: a string id with a log detail and an optional
 * file note, or a message composed by chained insertions.
 */
#include "toolkit/id_exception.h"

#include <utility>

IdException::IdException(std::uint32_t textId, std::string detail)
    : textId_(textId), what_(std::move(detail)) {
  if (what_.empty()) what_ = "string id " + std::to_string(textId);
}

const char* IdException::what() const noexcept { return what_.c_str(); }

IdException& IdException::WithFile(const std::string& path, const std::string& reason) {
  if (fileContext_.empty()) fileContext_ = "\n" + path + (reason.empty() ? "" : "\n" + reason);
  return *this;
}

StreamingException::StreamingException() : IdException(0) {}

StreamingException::StreamingException(std::string_view text) : IdException(0), message_(text) {}

// Returning the derived type lets a throw expression that ends in an insertion copy the composed
// message too.
StreamingException& StreamingException::operator<<(std::string_view text) {
  message_.append(text);
  return *this;
}

StreamingException& StreamingException::operator<<(const char* text) {
  // A null pointer adds nothing to the message.
  if (text) message_.append(text);
  return *this;
}

StreamingException& StreamingException::operator<<(std::int32_t value) {
  message_.append(std::to_string(value));
  return *this;
}
