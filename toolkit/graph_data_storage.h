// XDataStorage: the growable array behind a series' values and device points. It grows in
// steps of 16384 elements so that a series fed a few more samples each time is not
// reallocated on every update.
#pragma once

#include <algorithm>
#include <cstddef>
#include <limits>
#include <memory>
#include <new>

template <typename T>
class XDataStorage {
 public:
  static constexpr std::size_t kGranule = 0x4000;

  XDataStorage() = default;
  virtual ~XDataStorage() = default;
  XDataStorage(const XDataStorage&) = delete;
  XDataStorage& operator=(const XDataStorage&) = delete;

  // Makes room for n elements and returns the array, with n elements in use. Capacity
  // always stays strictly above the count, at the next multiple of 16384; new elements are
  // zero, those in use are kept. n = 0 releases the array and returns null; so does a
  // failed allocation, which also leaves the storage empty.
  T* Resize(std::size_t n) {
    if (n == 0) {
      Release();
      return nullptr;
    }
    if (n >= capacity_) {
      if (n > kMaxCount) {
        Release();
        return nullptr;
      }
      const std::size_t capacity = (n + kGranule) & ~(kGranule - 1);
      std::unique_ptr<T[]> grown(new (std::nothrow) T[capacity]());
      if (!grown) {
        Release();
        return nullptr;
      }
      std::copy_n(data_.get(), count_, grown.get());
      data_ = std::move(grown);
      capacity_ = capacity;
    }
    count_ = n;
    return data_.get();
  }

  T* Data() { return data_.get(); }
  const T* Data() const { return data_.get(); }
  std::size_t Count() const { return count_; }
  std::size_t Capacity() const { return capacity_; }
  // No elements in use; the memory is kept for the next Resize.
  void Clear() { count_ = 0; }

 private:
  static constexpr std::size_t kMaxCount =
      std::numeric_limits<std::ptrdiff_t>::max() / sizeof(T) - kGranule;

  void Release() {
    data_.reset();
    count_ = 0;
    capacity_ = 0;
  }

  std::unique_ptr<T[]> data_;
  std::size_t count_ = 0;
  std::size_t capacity_ = 0;
};
