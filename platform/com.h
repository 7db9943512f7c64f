// The COM-like core: IUnknown-shaped interfaces, reference-counted objects, the smart
// pointer BaseT<>, class factories and creation by class id from a library of the program
// folder without any registration.
//
// Interfaces are abstract classes with pure virtual operations, single inheritance and a
// protected non-virtual destructor, so their slots sit in declaration order from index 0
// (Itanium ABI) as COM's do. The libraries' own object factories hand out objects whose
// slot 0 is AddRef and slot 1 Release (IRefCounted); BaseT<> holds either kind.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/guid.h"
#include "platform/hresult.h"

using ULONG = std::uint32_t;

struct IUnknown {
  static constexpr IID Iid = platform::MakeGuid("{00000000-0000-0000-C000-000000000046}");
  // Stores a new reference to the interface `iid` in *out (null and E_NOINTERFACE when the
  // object has none; E_POINTER for a null out).
  virtual HRESULT QueryInterface(const IID& iid, void** out) = 0;
  virtual ULONG AddRef() = 0;   // the new count
  virtual ULONG Release() = 0;  // the new count; the object is gone at 0

 protected:
  ~IUnknown() = default;
};

struct IClassFactory : IUnknown {
  static constexpr IID Iid = platform::MakeGuid("{00000001-0000-0000-C000-000000000046}");
  virtual HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** out) = 0;
  virtual HRESULT LockServer(std::int32_t lock) = 0;

 protected:
  ~IClassFactory() = default;
};

// Whether an interface's operations set rich error information (S_OK yes, S_FALSE no).
struct ISupportErrorInfo : IUnknown {
  static constexpr IID Iid = platform::MakeGuid("{DF0B3D60-548F-101B-8E65-08002B2BD119}");
  virtual HRESULT InterfaceSupportsErrorInfo(const IID& iid) = 0;

 protected:
  ~ISupportErrorInfo() = default;
};

// Slot 0 AddRef, slot 1 Release: the objects of the libraries' CreateObjImpl factories.
struct IRefCounted {
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  ~IRefCounted() = default;
};

// Creation contexts; only in-process servers exist here, so the value is not checked.
constexpr std::uint32_t CLSCTX_INPROC_SERVER = 0x1;
constexpr std::uint32_t CLSCTX_INPROC_HANDLER = 0x2;
constexpr std::uint32_t CLSCTX_LOCAL_SERVER = 0x4;
constexpr std::uint32_t CLSCTX_REMOTE_SERVER = 0x10;
constexpr std::uint32_t CLSCTX_ALL = 0x17;

// The export by which a library hands out the class factory of a class it serves.
using DllGetClassObjectFn = HRESULT (*)(const CLSID& clsid, const IID& iid, void** out);
inline constexpr char kDllGetClassObjectName[] = "DllGetClassObject";

namespace platform {

// A count that starts at 1: whoever creates an object owns its first reference.
class RefCount {
 public:
  ULONG Add() { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }
  // Drops one reference; `destroy` runs when it was the last.
  template <class Destroy>
  ULONG Drop(Destroy destroy) {
    ULONG left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) destroy();
    return left;
  }

 private:
  std::atomic<ULONG> refs_{1};
};

// AddRef and Release of an IRefCounted-shaped interface; Release deletes at 0.
template <class Interface>
class RefCountedImpl : public Interface {
 public:
  ULONG AddRef() override { return count_.Add(); }
  ULONG Release() override {
    return count_.Drop([this] { delete this; });
  }

 protected:
  RefCountedImpl() = default;
  virtual ~RefCountedImpl() = default;

 private:
  RefCount count_;
};

// IUnknown for an object that offers the listed interfaces (each with its `Iid`). The
// first one also answers IUnknown.
template <class First, class... Rest>
class UnknownImpl : public First, public Rest... {
 public:
  HRESULT QueryInterface(const IID& iid, void** out) override {
    if (!out) return E_POINTER;
    void* found = nullptr;
    if (iid == IUnknown::Iid || iid == First::Iid)
      found = static_cast<First*>(this);
    else
      (void)((iid == Rest::Iid ? (found = static_cast<Rest*>(this), true) : false) || ...);
    *out = found;
    if (!found) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return count_.Add(); }
  ULONG Release() override {
    return count_.Drop([this] { delete this; });
  }

 protected:
  UnknownImpl() = default;
  virtual ~UnknownImpl() = default;

 private:
  RefCount count_;
};

// Holds one reference to an interface (IUnknown- or IRefCounted-shaped) and gives it back
// when it lets go. Copying adds a reference; moving hands it over.
template <class T>
class BaseT {
 public:
  BaseT() noexcept = default;
  BaseT(std::nullptr_t) noexcept {}
  // Shares: adds a reference of its own.
  explicit BaseT(T* p) noexcept : p_(p) {
    if (p_) p_->AddRef();
  }
  // Takes over the reference the caller owns (a fresh object's, or a factory's result).
  static BaseT Adopt(T* p) noexcept {
    BaseT b;
    b.p_ = p;
    return b;
  }
  BaseT(const BaseT& other) noexcept : BaseT(other.p_) {}
  BaseT(BaseT&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  template <class U>
  requires std::is_convertible_v<U*, T*> BaseT(const BaseT<U>& other)
  noexcept : BaseT(other.Get()) {}
  ~BaseT() { Reset(); }

  BaseT& operator=(const BaseT& other) noexcept {
    BaseT(other).Swap(*this);  // adds before it releases: safe on itself
    return *this;
  }
  BaseT& operator=(BaseT&& other) noexcept {
    BaseT(std::move(other)).Swap(*this);
    return *this;
  }
  BaseT& operator=(std::nullptr_t) noexcept {
    Reset();
    return *this;
  }

  // Takes over the caller's reference to p and releases the one held before.
  void Attach(T* p) noexcept {
    T* old = std::exchange(p_, p);
    if (old) old->Release();
  }
  // Hands the reference to the caller, who must release it.
  [[nodiscard]] T* Detach() noexcept { return std::exchange(p_, nullptr); }
  void Reset() noexcept { Attach(nullptr); }
  void Swap(BaseT& other) noexcept { std::swap(p_, other.p_); }

  T* Get() const noexcept { return p_; }
  T* operator->() const noexcept { return p_; }
  T& operator*() const noexcept { return *p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }
  friend bool operator==(const BaseT& a, const BaseT& b) noexcept { return a.p_ == b.p_; }
  friend bool operator==(const BaseT& a, std::nullptr_t) noexcept { return a.p_ == nullptr; }

  // For an out-parameter that receives a new reference: the held one is released first.
  T** Out() noexcept {
    Reset();
    return &p_;
  }

  // The same for void** out-parameters (QueryInterface, DllGetClassObject, factories).
  class VoidOut {
   public:
    explicit VoidOut(BaseT& owner) noexcept : owner_(owner) { owner_.Reset(); }
    ~VoidOut() { owner_.Attach(static_cast<T*>(raw_)); }
    VoidOut(const VoidOut&) = delete;
    VoidOut& operator=(const VoidOut&) = delete;
    operator void**() noexcept { return &raw_; }

   private:
    BaseT& owner_;
    void* raw_ = nullptr;
  };
  VoidOut OutVoid() noexcept { return VoidOut(*this); }

  // A reference to the interface Q of the same object (IUnknown-shaped T only).
  template <class Q>
  HRESULT QueryInterface(BaseT<Q>& out) const {
    out.Reset();
    if (!p_) return E_POINTER;
    return p_->QueryInterface(Q::Iid, out.OutVoid());
  }

 private:
  T* p_ = nullptr;
};

// The factory of a class T (default-constructible, IUnknown-shaped) for DllGetClassObject.
// Aggregation is not offered. `locks`, when given, counts LockServer locks for the library.
template <class T>
class ClassFactory final : public UnknownImpl<IClassFactory> {
 public:
  explicit ClassFactory(std::atomic<long>* locks = nullptr) : locks_(locks) {}

  HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    T* object = new (std::nothrow) T();
    if (!object) return E_OUTOFMEMORY;
    HRESULT hr = object->QueryInterface(iid, out);
    object->Release();  // the query's reference, if any, keeps it
    return hr;
  }
  HRESULT LockServer(std::int32_t lock) override {
    if (locks_) *locks_ += lock ? 1 : -1;
    return S_OK;
  }

 private:
  std::atomic<long>* locks_;
};

// The body of a library's DllGetClassObject for the one class it serves.
template <class T>
HRESULT GetClassObject(const CLSID& served, const CLSID& clsid, const IID& iid, void** out,
                       std::atomic<long>* locks = nullptr) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (clsid != served) return CLASS_E_CLASSNOTAVAILABLE;
  auto* factory = new (std::nothrow) ClassFactory<T>(locks);
  if (!factory) return E_OUTOFMEMORY;
  HRESULT hr = factory->QueryInterface(iid, out);
  factory->Release();
  return hr;
}

// The process-wide map from class id to the library that serves it: a file name of the
// program folder (the only place libraries are loaded from), or a full path in it.
class ClassMap {
 public:
  static ClassMap& Instance();

  void Register(const CLSID& clsid, std::filesystem::path library);
  void Unregister(const CLSID& clsid);
  // The full path of the library serving clsid; none when the class is not registered.
  std::optional<std::filesystem::path> Find(const CLSID& clsid) const;

 private:
  mutable std::mutex mutex_;
  std::map<CLSID, std::filesystem::path> libraries_;
};

// Creation by class id in the manner of CoCreateInstance: looks the class up in the class
// map, loads its library (which then stays loaded), asks its DllGetClassObject for the
// class factory and the factory for the object. Results:
//   E_POINTER              out is null
//   REGDB_E_CLASSNOTREG    the class is not in the map, or its library file is absent
//   E_FAIL                 the library lies outside the program folder, cannot be loaded
//                          or lacks DllGetClassObject
//   otherwise              what DllGetClassObject or the factory answers
//                          (CLASS_E_CLASSNOTAVAILABLE, E_NOINTERFACE, CLASS_E_NOAGGREGATION...)
// *out is null whenever the result is a failure.
HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, std::uint32_t context, const IID& iid,
                         void** out);

template <class Q>
HRESULT CreateInstance(const CLSID& clsid, BaseT<Q>& out) {
  return CoCreateInstance(clsid, nullptr, CLSCTX_ALL, Q::Iid, out.OutVoid());
}

}  // namespace platform
