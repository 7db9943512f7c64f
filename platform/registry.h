// The per-user settings store with the semantics of the Win32 registry: keys, typed values,
// the Win32 result codes. It lives in one text file in the registry-export format, shared by
// every running instance of the program.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/hresult.h"

namespace platform {

// A key handle. Null means "no key"; the predefined roots are fixed values; every other
// handle comes from RegOpenKeyEx/RegCreateKeyEx and is released with RegCloseKey. An
// unknown or closed handle gives ERROR_INVALID_HANDLE, never undefined behaviour.
using HKEY = struct RegKeyHandle*;
using REGSAM = DWORD;

// Both roots live in the same file, each as its own tree.
inline const HKEY HKEY_CURRENT_USER = reinterpret_cast<HKEY>(std::uintptr_t{0x80000001u});
inline const HKEY HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(std::uintptr_t{0x80000002u});

// Value types (Win32 numbers). Any type number can be stored; these are the named ones.
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;
constexpr DWORD REG_QWORD = 11;

// Access rights. A handle opened without the right an operation needs gives
// ERROR_ACCESS_DENIED, as on Windows.
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Key names are at most this long (one path component), as on Windows.
constexpr std::size_t kMaxRegKeyNameLength = 255;

// Result codes of every function below (Win32 numbers from hresult.h):
//   ERROR_SUCCESS          done;
//   ERROR_FILE_NOT_FOUND   the key or value does not exist;
//   ERROR_MORE_DATA        the buffer is too small; *size holds the size needed;
//   ERROR_NO_MORE_ITEMS    enumeration index past the end;
//   ERROR_INVALID_HANDLE   the handle is not an open key or a root;
//   ERROR_ACCESS_DENIED    the handle lacks the right, or a key with sub-keys was to be
//                          deleted with RegDeleteKey, or a root was to be deleted;
//   ERROR_INVALID_PARAMETER a name the file cannot hold (control characters, a key name
//                          longer than kMaxRegKeyNameLength, keys nested deeper than 512),
//                          or a null out pointer;
//   ERROR_BAD_PATHNAME     a sub-key path with an empty component ("a\\\\b", "\\a");
//   other codes            the store file could not be read or written (errno mapped).
// Names of keys and values compare without regard to ASCII case and keep the case they
// were created with. Sub-key paths use '\' between components. An empty value name is the
// key's default value ("@" in the file).

// Opens an existing key. *result is null on failure.
DWORD RegOpenKeyEx(HKEY root, std::string_view subKey, DWORD options, REGSAM access, HKEY* result);

// Opens a key, creating it and any missing parents. disposition (may be null) receives
// REG_CREATED_NEW_KEY or REG_OPENED_EXISTING_KEY. *result is null on failure.
DWORD RegCreateKeyEx(HKEY root, std::string_view subKey, DWORD options, REGSAM access, HKEY* result,
                     DWORD* disposition = nullptr);

// Releases a handle from RegOpenKeyEx/RegCreateKeyEx; closing a root does nothing.
DWORD RegCloseKey(HKEY key);

// Reads a value as RegQueryValueExW does: type (may be null) receives its type; with data
// null, *size receives the size of the data; with data set, *size is the buffer size on
// entry and the bytes written on return, or ERROR_MORE_DATA and the size needed when the
// buffer is too small (nothing is written then). size may be null only when data is null.
DWORD RegQueryValueEx(HKEY key, std::string_view name, DWORD* type, void* data, DWORD* size);

// Stores a value of any type. A REG_SZ value holds the UTF-8 bytes as given (callers that
// want the terminating zero stored pass it, as on Windows). When another process deleted
// the handle's key meanwhile, the key is created again rather than the value lost.
DWORD RegSetValueEx(HKEY key, std::string_view name, DWORD type, const void* data, DWORD size);

DWORD RegDeleteValue(HKEY key, std::string_view name);

// Deletes a sub-key that has no sub-keys of its own (ERROR_ACCESS_DENIED otherwise), with
// its values. An empty subKey names the key itself.
DWORD RegDeleteKey(HKEY key, std::string_view subKey);

// Deletes a sub-key with everything below it; an empty subKey deletes the values and
// sub-keys of the key itself but keeps the key.
DWORD RegDeleteTree(HKEY key, std::string_view subKey);

// The index-th sub-key name, in case-insensitive alphabetical order.
DWORD RegEnumKeyEx(HKEY key, DWORD index, std::string* name);

// The index-th value in the order values were first stored: its name, and as
// RegQueryValueEx its type and data (each out pointer may be null).
DWORD RegEnumValue(HKEY key, DWORD index, std::string* name, DWORD* type = nullptr,
                   void* data = nullptr, DWORD* size = nullptr);

// Numbers of sub-keys and values (either pointer may be null).
DWORD RegQueryInfoKey(HKEY key, DWORD* subKeys, DWORD* values);

// Typed reads of one value below a root or open key, like RegGetValue with a type
// restriction: ERROR_FILE_NOT_FOUND when the key or value is missing, ERROR_INVALID_DATA
// when it is stored with another type (or a DWORD not 4 bytes long). A REG_SZ reads up to
// its first zero byte. *out is untouched on failure.
DWORD RegGetDword(HKEY root, std::string_view subKey, std::string_view name, DWORD* out);
DWORD RegGetString(HKEY root, std::string_view subKey, std::string_view name, std::string* out);

// The store behind the functions above.
//
// The file is $QUORIN_REGISTRY, else ConfigDir()/registry.reg, chosen on first use (or by
// SetFilePath). Every change is a read-modify-write under an advisory lock (flock on
// "<file>.lock"): the file is re-read, the change applied, and the whole file written to a
// temporary and renamed over the old one, so concurrent instances never lose each other's
// values. Reads re-load the file when its inode, size or time stamp changed. A file that
// cannot be parsed is renamed aside ("<file>.damaged-YYYYMMDD-HHMMSS"), reported once on
// standard error, and the store starts empty; it is never written over. A file that exists
// but cannot be read makes every change fail with the read error, for the same reason.
class Registry {
 public:
  // Points the store at another file (tests, tools). Open handles stay valid and now refer
  // to the same key paths in the new file. Pending deferred changes are written first.
  static void SetFilePath(const std::filesystem::path& path);
  static std::filesystem::path FilePath();

  // Writes deferred changes now (see DeferWrites); ERROR_SUCCESS when nothing is pending.
  static DWORD Flush();

  // While one of these lives, changes are applied in memory at once (reads see them) and
  // written in one read-modify-write when the last one ends, instead of one file write per
  // change. Other processes see the changes only then. Nesting is allowed.
  class DeferWrites {
   public:
    DeferWrites();
    ~DeferWrites();
    DeferWrites(const DeferWrites&) = delete;
    DeferWrites& operator=(const DeferWrites&) = delete;
    // The result of the write made when this (outermost) scope ended early; call at most once.
    DWORD Commit();

   private:
    bool ended_ = false;
  };
};

}  // namespace platform
