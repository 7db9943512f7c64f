// What a caller of ZmUtilDll needs: the factory export, its object types and the object
// interfaces, in their slot order (after IObjBase's AddRef, Release, GetErrorText; the
// destructor follows each interface's operations).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/stream.h"
#include "toolkit/resource_data.h"
#include "zmutil/obj_base.h"

// CreateObjImpl(type, out, context): the library's own argument order. Bind it with this
// type only; the generic binders of other libraries take their arguments in another order.
using ZmCreateObjImplFn = HRESULT (*)(std::uint32_t type, IObjBase** out, const void* context);

enum ZmObjectType : std::uint32_t {
  kZmObjZlib = 1,
  kZmObjResourceData = 2,
  kZmObjMisc = 3,
  kZmObjExceptionLogger = 100,
  kZmObjEmail = 200,
  kZmObjFtp = 201,
};

// Stream identifiers of compressed streams (the factory's context for type 1).
inline constexpr GUID AnyStreamId = platform::MakeGuid("{0D379F51-B6DB-4BBE-8382-690FED3305D6}");
inline constexpr GUID DefaultStreamId =
    platform::MakeGuid("{CC792E5C-4C52-4702-B8E0-DA2D21EEDC04}");

// A file descriptor, the stand-in for a file handle; -1 is the invalid value.
using FileHandle = int;
inline constexpr FileHandle kInvalidFileHandle = -1;

// A resource type or name: a zero-ended text, or an integer identifier below 65536 in the
// pointer itself (the usual resource-identifier form).
using ResourceName = const char*;
inline ResourceName MakeIntResource(std::uint16_t id) {
  return reinterpret_cast<ResourceName>(static_cast<std::uintptr_t>(id));
}
inline bool IsIntResource(ResourceName name) {
  return reinterpret_cast<std::uintptr_t>(name) < 0x10000;
}

struct IObjZlib : IObjBase {
  virtual HRESULT SetCompressionLevel(std::int32_t level) = 0;
  virtual HRESULT CompressFile(const char* source, const char* target, const void* data,
                               std::uint32_t dataLength) = 0;
  virtual HRESULT CompressStream(IStream* source, IStream* target, const void* data,
                                 std::uint32_t dataLength) = 0;
  virtual HRESULT UncompressFile(const char* source, const char* target) = 0;
  virtual HRESULT UncompressStream(IStream* source, IStream* target) = 0;
  virtual HRESULT IsCompressedFile(const char* path) = 0;

 protected:
  ~IObjZlib() = default;
};

struct IObjResourceData : IObjBase {
  virtual HRESULT SelectResourceById(ResourceName type, std::uint16_t id, ModuleHandle module) = 0;
  virtual HRESULT SelectResource(ResourceName type, ResourceName name, ModuleHandle module) = 0;
  virtual HRESULT UpdateResource(const void* data, std::uint32_t size, std::uint32_t flags) = 0;
  virtual HRESULT GetResourceStream(IStream** out) = 0;
  virtual HRESULT SaveResourceToFile(const char* path) = 0;

 protected:
  ~IObjResourceData() = default;
};

// How a file stream opens its file; a bool at the library interface.
enum class FileStreamAccess : bool { kWrite, kRead };

struct IObjMisc : IObjBase {
  virtual HRESULT OpenFileStream(const char* path, FileStreamAccess access, IStream** out) = 0;

 protected:
  ~IObjMisc() = default;
};

struct IObjEmail : IObjBase {
  virtual HRESULT Logon() = 0;
  virtual HRESULT Logoff() = 0;
  virtual HRESULT NewMessage() = 0;
  // kind 0 To, 1 Cc, 2 Bcc.
  virtual HRESULT AddRecipients(const char* list, std::int32_t kind) = 0;
  virtual HRESULT AddAttachment(const char* path, const char* title) = 0;
  virtual HRESULT SetSubjectAndBody(const char* subject, const char* body) = 0;
  // The dialog flag is read from its low byte; the parent window is used only with it.
  virtual HRESULT Send(std::uint32_t showDialog, std::uintptr_t parentWindow) = 0;

 protected:
  ~IObjEmail() = default;
};

// The caller's progress callback of FTP transfers (IObjBase slot order: AddRef, Release,
// then Progress). Non-zero goes on, 0 aborts the transfer.
struct IObjFtpProgress {
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  virtual std::int32_t Progress(std::uint32_t soFar, std::uint32_t total) = 0;

 protected:
  ~IObjFtpProgress() = default;
};

// One file found by FindFiles. The name stays valid until the next search or the end of
// the object.
struct FtpFileEntry {
  std::uint64_t lastWriteTime;  // Windows file time, as the server reports it
  std::uint32_t sizeLow;
  std::uint32_t sizeHigh;  // always 0
  const char* name;
};

// Whether an upload sends the file as it is or as a compressed stream; a bool at the
// library interface.
enum class FtpUploadForm : bool { kAsIs, kCompressed };

struct IObjFtp : IObjBase {
  virtual HRESULT IsOnline() = 0;
  // "user:password@server", or null for the configured defaults.
  virtual HRESULT SetServer(const char* connection, IObjFtpProgress* progress) = 0;
  virtual HRESULT SetCurrentDirectory(const char* path) = 0;
  virtual HRESULT GetCurrentDirectory(const char** path) = 0;
  virtual HRESULT FindFiles(FtpFileEntry* entries, std::uint32_t* count, const char* pattern) = 0;
  virtual HRESULT Download(const char* remote, const char* local) = 0;
  virtual HRESULT Upload(const char* local, const char* remote, FtpUploadForm form) = 0;
  virtual HRESULT ReadRemoteFile(const char* remote, void* buffer, std::uint32_t size,
                                 std::uint32_t* read) = 0;
  virtual HRESULT RenameRemoteFile(const char* oldName, const char* newName) = 0;
  virtual HRESULT DeleteRemoteFile(const char* name) = 0;

 protected:
  ~IObjFtp() = default;
};

struct IObjExceptionLogger : IObjBase {
  virtual std::uint32_t GetFlags() = 0;
  virtual std::uint32_t SetFlags(std::uint32_t flags) = 0;
  virtual HRESULT SetLogFile(const char* path) = 0;

 protected:
  ~IObjExceptionLogger() = default;
};
