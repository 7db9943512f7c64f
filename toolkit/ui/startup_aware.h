// A window that finishes setting itself up once the program's instrument data object
// exists: the main frame is shown before that object is made, so views subscribe to
// notifications and queue their first requests from here instead of their constructors.
// The main frame calls OnAppStartup once on every descendant window that implements this,
// depth first in child order, after it has started communication.
#pragma once

class IStartupAware {
 public:
  virtual void OnAppStartup() = 0;

 protected:
  ~IStartupAware() = default;
};
