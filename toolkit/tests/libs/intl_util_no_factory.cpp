// A library that loads but offers no CreateObjImpl.
extern "C" __attribute__((visibility("default"))) int IntlNoFactoryMarker() { return 1; }
