// The recipient lists of e-mail messages: "Name <address>, address; ..." into pairs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zmutil {

struct MailRecipient {
  std::string address;
  std::string name;
  friend bool operator==(const MailRecipient&, const MailRecipient&) = default;
};

// Entries are separated by "," or ";". In an entry with "<", the name is the text before it
// and the address the text up to the first ">" after it (empty without one); otherwise the
// entry is the address. Both are trimmed; an empty name takes the address. Empty entries
// are skipped; an entry of blanks gives a pair of empty texts.
std::vector<MailRecipient> ParseRecipientList(std::string_view list);

}  // namespace zmutil
