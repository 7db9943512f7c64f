/*
 * Builds the whole CSV text in memory, then hands it to an atomic file write whose failure becomes
 * an IdException carrying the path.
 */
#include "views/a2d_export.h"

#include <algorithm>
#include <charconv>

#include "comm/target_data_mgr.h"
#include "platform/paths.h"
#include "toolkit/id_exception.h"
#include "views/view_text_ids.h"

namespace {

void AppendNumber(std::string& out, int value) {
  // The longest int, -2147483648, takes 11 characters; to_chars adds no terminator, so the end
  // pointer marks the length.
  char digits[12];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

}  // namespace

std::string A2dCsvText(const A2dRecord& record, A2dCsvHeader header) {
  std::string out;
  if (header == A2dCsvHeader::kUpDn) out += "Up,Dn\n";
  // A negative count becomes 0 before the cast, which would otherwise wrap to a huge size. With
  // count 5, 4 upstream and 3 downstream samples, three lines are written.
  const std::size_t n = std::min({static_cast<std::size_t>(std::max(record.count, 0)),
                                  record.upstream.size(), record.downstream.size()});
  out.reserve(out.size() + n * 12);
  for (std::size_t i = 0; i < n; ++i) {
    AppendNumber(out, record.upstream[i]);
    out += ',';
    AppendNumber(out, record.downstream[i]);
    out += '\n';
  }
  return out;
}

void ExportA2dCsv(const std::filesystem::path& path, const A2dRecord& record, A2dCsvHeader header) {
  if (!platform::WriteFileAtomically(path, A2dCsvText(record, header)))
    throw IdException(kTextUnableToWriteFile, path.string());
}
