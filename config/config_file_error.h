// The error of a configuration file operation (XML configuration, linearization import):
// an exception whose text is the message the operator sees.
#pragma once

#include <stdexcept>

class ConfigFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
