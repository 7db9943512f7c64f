# Shared build rules: warnings, sanitizers, one test program per test source.

function(quorin_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

if(QUORIN_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(QUORIN_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# quorin_add_tests(<library> [LIBS extra...] [DIR tests-folder])
# Builds each <folder>/tests/*.cpp into its own test program linked with <library>, so
# a test that does not compile stops only itself. Files named *_main.cpp or in a
# support/ sub-folder are not test programs; put shared fixtures under tests/support/.
function(quorin_add_tests library)
  cmake_parse_arguments(ARG "" "DIR" "LIBS" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR "${CMAKE_CURRENT_SOURCE_DIR}/tests")
  endif()
  file(GLOB test_sources CONFIGURE_DEPENDS "${ARG_DIR}/*_test.cpp")
  file(GLOB support_sources CONFIGURE_DEPENDS "${ARG_DIR}/support/*.cpp")
  string(REPLACE "/" "_" prefix "${library}")
  foreach(src IN LISTS test_sources)
    get_filename_component(name "${src}" NAME_WE)
    set(exe "${prefix}_${name}")
    add_executable(${exe} "${src}" ${support_sources})
    quorin_warnings(${exe})
    target_include_directories(${exe} PRIVATE "${ARG_DIR}")
    target_link_libraries(${exe} PRIVATE ${library} ${ARG_LIBS} GTest::gtest GTest::gtest_main
                          GTest::gmock Threads::Threads)
    set_target_properties(${exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
    gtest_discover_tests(${exe}
      DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QUORIN_TEST_BIN_DIR=${QUORIN_BIN_DIR}"
                 TIMEOUT 60)
  endforeach()
endfunction()
