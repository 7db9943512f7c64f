/*
 * Walks ELF note entries and hands them one by one to a visitor, from a module's memory or from a
 * file on disk. Both routes end in ForEachNote, which does the bounds checks inside a run. For a
 * file, FileReader checks offsets against the size, and VisitRun copies a run into memory before
 * walking it. A visitor's stop makes the memory route return false, while the file route still
 * returns ERROR_SUCCESS.
 */
#include "platform/elf_notes.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace fs = std::filesystem;

namespace platform {

namespace {

// Note runs larger than this are not ours and are not read from files.
constexpr std::uint64_t kMaxFileNoteRun = 64u << 20;

// Works only for an align that is a power of two: 19 with align 4 gives 20, and 20 stays 20.
constexpr std::size_t AlignUp(std::size_t value, std::size_t align) {
  return (value + align - 1) & ~(align - 1);
}

// Any declared alignment other than 8, including 0 and 1, counts as 4.
std::size_t NoteAlign(std::uint64_t declared) { return declared == 8 ? 8 : 4; }

// An open file read by offset, every read checked against the file's size.
class FileReader {
 public:
  // A failure is kept in error_ for the caller to ask for with Error(); size_ then stays 0, so
  // InFile refuses any non-empty range.
  explicit FileReader(const fs::path& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    if (fd_ < 0) {
      error_ = Win32FromErrno(errno);
      return;
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
      error_ = Win32FromErrno(errno);
    } else if (!S_ISREG(st.st_mode)) {
      error_ = ERROR_BAD_EXE_FORMAT;
    } else {
      size_ = static_cast<std::uint64_t>(st.st_size);
    }
  }
  ~FileReader() {
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would close the same descriptor twice.
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  DWORD Error() const { return error_; }
  std::uint64_t Size() const { return size_; }

  bool InFile(std::uint64_t offset, std::uint64_t length) const {
    // Comparing with the remainder avoids offset + length, which could overflow. With size 100 and
    // offset 90, a length of 20 fails against 10.
    return offset <= size_ && length <= size_ - offset;
  }

  // Reads exactly length bytes at offset; false when they are not all in the file.
  bool Read(std::uint64_t offset, void* out, std::size_t length) {
    if (!InFile(offset, length)) return false;
    auto* p = static_cast<char*>(out);
    // pread may deliver less than asked, so the loop goes on from where it stopped.
    while (length > 0) {
      ssize_t n = ::pread(fd_, p, length, static_cast<off_t>(offset));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        // Zero bytes inside the checked range means the file shrank after its size was taken.
        error_ = n < 0 ? Win32FromErrno(errno) : ERROR_HANDLE_EOF;
        return false;
      }
      p += n;
      offset += static_cast<std::uint64_t>(n);
      length -= static_cast<std::size_t>(n);
    }
    return true;
  }

 private:
  int fd_ = -1;
  std::uint64_t size_ = 0;
  DWORD error_ = ERROR_SUCCESS;
};

bool IsOurElf(const Elf64_Ehdr& h) {
  return std::memcmp(h.e_ident, ELFMAG, SELFMAG) == 0 && h.e_ident[EI_CLASS] == ELFCLASS64 &&
         h.e_ident[EI_DATA] == ELFDATA2LSB && h.e_ident[EI_VERSION] == EV_CURRENT;
}

// A run of notes of the file, checked and read.
struct NoteRun {
  std::uint64_t offset;
  std::uint64_t size;
  std::uint64_t align;
};

// Reads and walks one run; stopped is set when the visitor stopped.
DWORD VisitRun(FileReader& file, const NoteRun& run, const NoteVisitor& visit, bool& stopped) {
  if (!file.InFile(run.offset, run.size)) return ERROR_BAD_EXE_FORMAT;
  // An empty or oversized run is skipped as success, so the caller goes on to the next one.
  if (run.size == 0 || run.size > kMaxFileNoteRun) return ERROR_SUCCESS;
  std::string notes(static_cast<std::size_t>(run.size), '\0');
  if (!file.Read(run.offset, notes.data(), notes.size())) {
    return file.Error() != ERROR_SUCCESS ? file.Error() : ERROR_BAD_EXE_FORMAT;
  }
  // The visitor's views point into the local string, which is gone when this function returns.
  stopped = !ForEachNote(notes, NoteAlign(run.align), visit);
  return ERROR_SUCCESS;
}

// The section count, allowing for the extended numbering of very large files; 0 with
// result true when the file has no section headers.
bool SectionCount(FileReader& file, const Elf64_Ehdr& h, std::uint64_t& count) {
  count = 0;
  if (h.e_shoff == 0) return true;
  if (h.e_shentsize != sizeof(Elf64_Shdr)) return false;
  count = h.e_shnum;
  // With a header table present, a count of 0 means the real count is in sh_size of the first
  // section header.
  if (count == 0) {
    Elf64_Shdr first{};
    if (!file.Read(h.e_shoff, &first, sizeof first)) return false;
    count = first.sh_size;
  }
  // The division comes first so that the product in the next test cannot overflow.
  return count <= file.Size() / sizeof(Elf64_Shdr) &&
         file.InFile(h.e_shoff, count * sizeof(Elf64_Shdr));
}

}  // namespace

bool ForEachNote(std::string_view notes, std::size_t align, const NoteVisitor& visit) {
  if (align != 4 && align != 8) align = 4;
  std::size_t pos = 0;
  // The subtraction cannot wrap, because pos never passes the end when the loop comes round. Fewer
  // than 12 bytes cannot hold a header.
  while (notes.size() - pos >= 12) {
    std::uint32_t header[3];
    // Copied out because the view's data need not be aligned for 32-bit reads.
    std::memcpy(header, notes.data() + pos, sizeof header);
    const std::size_t nameSize = header[0];
    const std::size_t descSize = header[1];
    const std::size_t nameStart = pos + 12;
    if (nameSize > notes.size() - nameStart) return true;
    // Offsets are rounded from the start of the run. With align 4, an owner of 7 bytes and a desc
    // of 5, the desc starts at 20 and the next note at 28.
    const std::size_t descStart = AlignUp(nameStart + nameSize, align);
    if (descStart > notes.size() || descSize > notes.size() - descStart) return true;
    ElfNote note;
    note.owner = notes.substr(nameStart, nameSize);
    if (!note.owner.empty() && note.owner.back() == '\0') note.owner.remove_suffix(1);
    note.type = header[2];
    note.desc = notes.substr(descStart, descSize);
    if (!visit(note)) return false;
    pos = AlignUp(descStart + descSize, align);
    // The last note may lack its padding, so a rounded position beyond the end is a normal finish.
    if (pos > notes.size()) return true;
  }
  return true;
}

bool ForEachLoadedNote(const LoadedModule& module, const NoteVisitor& visit) {
  for (std::size_t i = 0; i < module.phnum; ++i) {
    const Elf64_Phdr& p = module.phdr[i];
    if (p.p_type != PT_NOTE || p.p_memsz == 0) continue;
    const void* start = reinterpret_cast<const void*>(module.bias + p.p_vaddr);
    if (!module.Contains(start, p.p_memsz, PF_R)) continue;
    std::string_view notes(static_cast<const char*>(start), p.p_memsz);
    if (!ForEachNote(notes, NoteAlign(p.p_align), visit)) return false;
  }
  return true;
}

DWORD ForEachFileNote(const fs::path& path, const NoteVisitor& visit) {
  FileReader file(path);
  if (file.Error() != ERROR_SUCCESS) return file.Error();
  Elf64_Ehdr h{};
  if (!file.Read(0, &h, sizeof h) || !IsOurElf(h)) return ERROR_BAD_EXE_FORMAT;

  std::uint64_t sections = 0;
  if (!SectionCount(file, h, sections)) return ERROR_BAD_EXE_FORMAT;
  bool stopped = false;
  for (std::uint64_t i = 0; i < sections && !stopped; ++i) {
    Elf64_Shdr s{};
    if (!file.Read(h.e_shoff + i * sizeof s, &s, sizeof s)) return ERROR_BAD_EXE_FORMAT;
    if (s.sh_type != SHT_NOTE) continue;
    if (DWORD e = VisitRun(file, {s.sh_offset, s.sh_size, s.sh_addralign}, visit, stopped))
      return e;
  }
  // Segments usually cover the same notes as the sections, so reading both would visit them twice.
  if (sections > 0) return ERROR_SUCCESS;

  // Without section headers the note segments still describe the notes.
  if (h.e_phoff == 0 || h.e_phnum == 0) return ERROR_SUCCESS;
  // The loop steps by sizeof(Elf64_Phdr), so entries of another size would be read at wrong
  // offsets.
  if (h.e_phentsize != sizeof(Elf64_Phdr) ||
      !file.InFile(h.e_phoff, std::uint64_t{h.e_phnum} * sizeof(Elf64_Phdr))) {
    return ERROR_BAD_EXE_FORMAT;
  }
  for (std::uint64_t i = 0; i < h.e_phnum && !stopped; ++i) {
    Elf64_Phdr p{};
    if (!file.Read(h.e_phoff + i * sizeof p, &p, sizeof p)) return ERROR_BAD_EXE_FORMAT;
    if (p.p_type != PT_NOTE) continue;
    if (DWORD e = VisitRun(file, {p.p_offset, p.p_filesz, p.p_align}, visit, stopped)) return e;
  }
  return ERROR_SUCCESS;
}

}  // namespace platform
