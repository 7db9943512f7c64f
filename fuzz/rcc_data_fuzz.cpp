// The check of an edition's resource bundle (-p), then Qt reading every entry of what the
// check accepted, with the data placed right before an inaccessible page (and after one):
// a read outside the data faults at once, with or without the sanitizers.
#include <sys/mman.h>
#include <unistd.h>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QResource>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "app/rcc_data_check.h"
#include "support/fuzz_check.h"

namespace {

// A copy of the input that ends where an inaccessible page begins.
class GuardedCopy {
 public:
  GuardedCopy(const std::uint8_t* data, std::size_t size) {
    page_ = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t inner = (size + page_ - 1) / page_ * page_;
    length_ = inner + 2 * page_;
    void* base = ::mmap(nullptr, length_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    FUZZ_CHECK(base != MAP_FAILED);
    base_ = static_cast<std::uint8_t*>(base);
    if (inner > 0) FUZZ_CHECK(::mprotect(base_ + page_, inner, PROT_READ | PROT_WRITE) == 0);
    bytes_ = base_ + page_ + inner - size;
    if (size > 0) std::memcpy(bytes_, data, size);
  }
  ~GuardedCopy() { ::munmap(base_, length_); }
  GuardedCopy(const GuardedCopy&) = delete;
  GuardedCopy& operator=(const GuardedCopy&) = delete;

  const uchar* Bytes() const { return bytes_; }

 private:
  std::size_t page_ = 0;
  std::size_t length_ = 0;
  std::uint8_t* base_ = nullptr;
  std::uint8_t* bytes_ = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!IsSoundRccData(std::string_view(reinterpret_cast<const char*>(data), size))) return 0;
  const GuardedCopy copy(data, size);
  const QString root = QStringLiteral("/fuzz");
  if (!QResource::registerResource(copy.Bytes(), root)) return 0;
  QDirIterator it(QStringLiteral(":/fuzz"), QDir::AllEntries | QDir::Hidden | QDir::System,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    if (!QFileInfo(path).isFile()) continue;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) file.readAll();
  }
  // Lookups by name walk the tree from the root as the program's own reads do (edition
  // strings, pictures, documents), including names that are not there.
  for (const char* name : {"strings/1.txt", "strings/18045.txt", "pictures/10.svg", "icons/2.png",
                           "RT_RICHEDIT/RTF_KAVIX_INIT", "a", "a/b/c"}) {
    QFile file(QStringLiteral(":/fuzz/") + QLatin1String(name));
    if (file.open(QIODevice::ReadOnly)) file.readAll();
  }
  QResource::unregisterResource(copy.Bytes(), root);
  return 0;
}
