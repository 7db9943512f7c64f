// Objects that the start-up code starts and ends as a group: each one puts itself on a
// process-wide list when it is made; StartAll and EndAll call every object's Start or End,
// newest first.
#pragma once

class CAutoStartEnd {
 public:
  CAutoStartEnd();
  virtual ~CAutoStartEnd();
  CAutoStartEnd(const CAutoStartEnd&) = delete;
  CAutoStartEnd& operator=(const CAutoStartEnd&) = delete;

  virtual void Start() {}
  virtual void End() {}

  static void StartAll();
  static void EndAll();

 private:
  CAutoStartEnd* next_ = nullptr;
};
