// An HRESULT failure raised as a C++ exception, where a Windows library would raise one
// through ATL. A standard exception, so that every catch of std::exception sees it.
#pragma once

#include <exception>
#include <string>

#include "platform/hresult.h"

class HResultError : public std::exception {
 public:
  explicit HResultError(HRESULT hr, std::string detail = {});

  HRESULT Result() const noexcept { return hr_; }
  // The detail given by the thrower, else the usual text of the code.
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  HRESULT hr_;
  std::string what_;
};
