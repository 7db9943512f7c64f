#include "zmutil/recipient_list.h"

namespace zmutil {

namespace {

std::string_view Trim(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\n\v\f";
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

}  // namespace

std::vector<MailRecipient> ParseRecipientList(std::string_view list) {
  std::vector<MailRecipient> result;
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find_first_of(",;", start);
    if (end == std::string_view::npos) end = list.size();
    const std::string_view entry = list.substr(start, end - start);
    start = end + 1;
    if (entry.empty()) continue;
    MailRecipient recipient;
    if (const auto open = entry.find('<'); open != std::string_view::npos) {
      recipient.name = Trim(entry.substr(0, open));
      const auto close = entry.find('>');
      if (close != std::string_view::npos && close > open)
        recipient.address = Trim(entry.substr(open + 1, close - open - 1));
    } else {
      recipient.address = Trim(entry);
    }
    if (recipient.name.empty()) recipient.name = recipient.address;
    result.push_back(std::move(recipient));
  }
  return result;
}

}  // namespace zmutil
