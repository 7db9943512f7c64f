// A module that carries resources only (see quorin_embed_resources in zmutil/CMakeLists.txt).
extern "C" int zmutil_test_resources_marker() { return 7; }
