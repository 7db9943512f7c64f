// A loadable library that serves no class: it has no DllGetClassObject.
extern "C" __attribute__((visibility("default"))) int ComTestNoFactory() { return 1; }
