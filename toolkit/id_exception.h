// Exceptions whose message is a string-table text: handlers at the user-interface edge
// show the text of the id (MessageBoxById), or the composed text of a StreamingException.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

class IdException : public std::exception {
 public:
  // `detail` is an optional plain text for logs; the operator sees the id's text.
  explicit IdException(std::uint32_t textId, std::string detail = {});

  std::uint32_t TextId() const noexcept { return textId_; }
  // The detail text, else "string id <n>".
  const char* what() const noexcept override;

  // Names the file the failure concerns and, when known, why: the operator then sees the
  // id's text followed by the path and the reason. A file named once keeps its name.
  IdException& WithFile(const std::string& path, const std::string& reason = {});
  // "\n<path>[\n<reason>]", or empty when no file is named.
  const std::string& FileContext() const noexcept { return fileContext_; }

 private:
  std::uint32_t textId_;
  std::string what_;
  std::string fileContext_;
};

// An IdException with id 0 whose message the thrower composes bit by bit:
//   throw StreamingException() << "Invalid time or duration value '" << text << "'";
class StreamingException : public IdException {
 public:
  StreamingException();
  explicit StreamingException(std::string_view text);

  StreamingException& operator<<(std::string_view text);
  StreamingException& operator<<(const char* text);
  StreamingException& operator<<(std::int32_t value);

  const std::string& Message() const noexcept { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};
