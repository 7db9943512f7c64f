# Shared build rules: warnings, sanitizers, one test program per test source.

# Our own code builds without warnings in every preset; headers of other projects come
# through imported targets, whose folders are system folders and stay quiet.
#
# In the Qt folders a local or parameter named `data` would hide QWidget's member of that
# name: -Wshadow fails there as everywhere else.
function(quorin_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Werror)
endfunction()

if(QUORIN_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(QUORIN_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# libFuzzer's coverage hooks in every library, so that the harnesses of fuzz/ steer by them.
if(QUORIN_FUZZ AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  add_compile_options(-fsanitize=fuzzer-no-link)
  if(NOT QUORIN_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
  endif()
endif()

# quorin_library_headers(<library>)
# Publishes the headers of the folder being read (platform, comm, comm/ui...) and of no
# other: a target sees "comm/x.h" only when it links the library of comm/. The folder is
# reached through a link below the build's include/<library>/, so the include paths keep
# their folder names.
function(quorin_library_headers library)
  file(RELATIVE_PATH folder "${CMAKE_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
  set(root "${CMAKE_BINARY_DIR}/include/${library}")
  get_filename_component(parent "${root}/${folder}" DIRECTORY)
  file(MAKE_DIRECTORY "${parent}")
  if(NOT EXISTS "${root}/${folder}")
    file(CREATE_LINK "${CMAKE_CURRENT_SOURCE_DIR}" "${root}/${folder}" SYMBOLIC)
  endif()
  target_include_directories(${library} PUBLIC "${root}")
endfunction()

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
    add_executable(${exe} "${src}" ${support_sources} "${CMAKE_SOURCE_DIR}/cmake/isolated_test_home.cpp")
    quorin_warnings(${exe})
    target_include_directories(${exe} PRIVATE "${ARG_DIR}")
    target_link_libraries(${exe} PRIVATE ${library} ${ARG_LIBS} GTest::gtest GTest::gtest_main
                          GTest::gmock Threads::Threads)
    set_target_properties(${exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
    quorin_version_note(${exe} DESCRIPTION "QuorinLink test ${name}")
    # Tests find the deliverables (quorin-sim, plug-ins) in the build's bin folder.
    target_compile_definitions(${exe} PRIVATE QUORIN_TEST_BIN_DIR="${QUORIN_BIN_DIR}")
    # Tests find their data in the source tree by this path, never by __FILE__, which a
    # compiler cache or a path map may make relative.
    target_compile_definitions(${exe} PRIVATE QUORIN_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                              QUORIN_TEST_HOME_DIR="${CMAKE_BINARY_DIR}/test-home")
    # Pictures and files left for a person to look at (platform/tests/support/test_artifacts.h).
    target_compile_definitions(${exe} PRIVATE QUORIN_TEST_ARTIFACT_DIR="${CMAKE_BINARY_DIR}/artifacts")
    # One environment entry only: a list here would be split into separate properties.
    gtest_discover_tests(${exe}
      DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 60)
  endforeach()
endfunction()

# quorin_version_note(<target> [DESCRIPTION text] [VERSION a.b.c.d] [PRODUCT name]
#                     [PRODUCT_VERSION a.b.c.d])
# Gives an executable or shared library its version record, the stand-in for a Windows
# version resource: the four file-version numbers (from the one project version, or VERSION
# for a library that must carry another one, such as a test library of an older build), the
# product version (the file version, or PRODUCT_VERSION for an edition of its own, with its
# PRODUCT name in place of "QuorinLink") and the usual texts (CompanyName, FileDescription, FileVersion,
# InternalName, LegalCopyright, OriginalFilename, ProductName, ProductVersion), kept in the
# ELF note ".note.quorin.version" (owner "Quorin", type 1) that platform/version_note.h
# reads. Every deliverable calls this on itself; quorin_add_tests marks each test program.
#
# Layout of the note's descriptor: the 52-byte fixed record (VS_FIXEDFILEINFO), the
# translation (16-bit language, 16-bit code page), then pairs of zero-ended UTF-8 texts
# (key, value), closed by an empty key.
function(quorin_version_note target)
  cmake_parse_arguments(ARG "" "DESCRIPTION;VERSION;PRODUCT;PRODUCT_VERSION" "" ${ARGN})
  get_target_property(type ${target} TYPE)
  if(NOT type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY)$")
    message(FATAL_ERROR "quorin_version_note: ${target} is a ${type}; only programs and "
                        "shared libraries carry a version record")
  endif()
  if(NOT ARG_DESCRIPTION)
    set(ARG_DESCRIPTION "${target}")
  endif()
  set_property(TARGET ${target} PROPERTY QUORIN_VERSION_DESCRIPTION "${ARG_DESCRIPTION}")
  if(ARG_VERSION AND NOT ARG_VERSION MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+$")
    message(FATAL_ERROR "quorin_version_note(${target}): VERSION must be a.b.c.d, not ${ARG_VERSION}")
  endif()
  set_property(TARGET ${target} PROPERTY QUORIN_VERSION "${ARG_VERSION}")
  if(ARG_PRODUCT_VERSION AND NOT ARG_PRODUCT_VERSION MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+$")
    message(FATAL_ERROR "quorin_version_note(${target}): PRODUCT_VERSION must be a.b.c.d")
  endif()
  set_property(TARGET ${target} PROPERTY QUORIN_PRODUCT "${ARG_PRODUCT}")
  set_property(TARGET ${target} PROPERTY QUORIN_PRODUCT_VERSION "${ARG_PRODUCT_VERSION}")
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${target}_version_note.cpp")
  target_sources(${target} PRIVATE "${out}")
  # Written once this folder is processed, so that an output name set after this call
  # still reaches OriginalFilename.
  cmake_language(EVAL CODE
    "cmake_language(DEFER CALL _quorin_write_version_note [[${target}]] [[${out}]])")
endfunction()

# "text" -> "0x74,0x65,0x78,0x74,0x00" (the bytes of a zero-ended text for .byte).
function(_quorin_bytes_of text out_var)
  string(HEX "${text}" hex)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  set(${out_var} "${bytes}0x00" PARENT_SCOPE)
endfunction()

# "a.b.c.d" (missing numbers are 0) -> the two 32-bit words of a version record, the text
# with every number, and the third number (the release year).
function(_quorin_version_words text ms_var ls_var text_var third_var)
  string(REPLACE "." ";" parts "${text}")
  foreach(i 0 1 2 3)
    list(LENGTH parts n)
    set(w${i} 0)
    if(i LESS n)
      list(GET parts ${i} w${i})
      if("${w${i}}" STREQUAL "")
        set(w${i} 0)
      endif()
    endif()
  endforeach()
  math(EXPR ms "(${w0} << 16) | ${w1}" OUTPUT_FORMAT HEXADECIMAL)
  math(EXPR ls "(${w2} << 16) | ${w3}" OUTPUT_FORMAT HEXADECIMAL)
  set(${ms_var} ${ms} PARENT_SCOPE)
  set(${ls_var} ${ls} PARENT_SCOPE)
  set(${text_var} "${w0}.${w1}.${w2}.${w3}" PARENT_SCOPE)
  set(${third_var} ${w2} PARENT_SCOPE)
endfunction()

function(_quorin_write_version_note target out)
  get_target_property(type ${target} TYPE)
  get_target_property(description ${target} QUORIN_VERSION_DESCRIPTION)
  get_target_property(output_name ${target} OUTPUT_NAME)
  if(NOT output_name)
    set(output_name "${target}")
  endif()
  if(type STREQUAL "EXECUTABLE")
    set(file_type 1)  # VFT_APP
    set(prefix "")
    set(suffix "${CMAKE_EXECUTABLE_SUFFIX}")
  else()
    set(file_type 2)  # VFT_DLL
    set(prefix "${CMAKE_SHARED_LIBRARY_PREFIX}")
    set(suffix "${CMAKE_SHARED_LIBRARY_SUFFIX}")
    if(type STREQUAL "MODULE_LIBRARY")
      set(prefix "${CMAKE_SHARED_MODULE_PREFIX}")
      set(suffix "${CMAKE_SHARED_MODULE_SUFFIX}")
    endif()
  endif()
  get_target_property(p ${target} PREFIX)
  if(NOT p STREQUAL "p-NOTFOUND")
    set(prefix "${p}")
  endif()
  get_target_property(s ${target} SUFFIX)
  if(NOT s STREQUAL "s-NOTFOUND")
    set(suffix "${s}")
  endif()

  get_target_property(own_version ${target} QUORIN_VERSION)
  if(NOT own_version)
    set(own_version "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.${PROJECT_VERSION_TWEAK}")
  endif()
  _quorin_version_words("${own_version}" version_ms version_ls version_text v3)
  get_target_property(product_version ${target} QUORIN_PRODUCT_VERSION)
  if(NOT product_version)
    set(product_version "${version_text}")
  endif()
  _quorin_version_words("${product_version}" product_ms product_ls product_version_text unused)
  get_target_property(product_name ${target} QUORIN_PRODUCT)
  if(NOT product_name)
    set(product_name "QuorinLink")
  endif()
  set(flags 0)
  if(CMAKE_BUILD_TYPE STREQUAL "Debug")
    set(flags 1)  # VS_FF_DEBUG
  endif()

  # The release year is the third version number.
  set(texts
    "CompanyName" "Lumaric"
    "FileDescription" "${description}"
    "FileVersion" "${version_text}"
    "InternalName" "${target}"
    "LegalCopyright" "Copyright (C) ${v3} Lumaric"
    "OriginalFilename" "${prefix}${output_name}${suffix}"
    "ProductName" "${product_name}"
    "ProductVersion" "${product_version_text}")
  set(byte_lines "")
  foreach(text IN LISTS texts)
    _quorin_bytes_of("${text}" bytes)
    string(APPEND byte_lines "    \"\\t.byte ${bytes}\\n\"\n")
  endforeach()

  file(CONFIGURE OUTPUT "${out}" @ONLY CONTENT
"// Version record of @target@, generated by quorin_version_note. Do not edit.
__asm__(
    \".pushsection .note.quorin.version,\\\"aR\\\",@note\\n\"
    \"\\t.p2align 2\\n\"
    \"\\t.long 7\\n\"
    \"\\t.long .Lquorin_version_desc_end - .Lquorin_version_desc\\n\"
    \"\\t.long 1\\n\"
    \"\\t.asciz \\\"Quorin\\\"\\n\"
    \"\\t.p2align 2\\n\"
    \".Lquorin_version_desc:\\n\"
    \"\\t.long 0xFEEF04BD, 0x00010000\\n\"
    \"\\t.long @version_ms@, @version_ls@, @product_ms@, @product_ls@\\n\"
    \"\\t.long 0x3F, @flags@, 0, @file_type@, 0, 0, 0\\n\"
    \"\\t.short 0x0409, 65001\\n\"
@byte_lines@    \"\\t.byte 0x00\\n\"
    \".Lquorin_version_desc_end:\\n\"
    \"\\t.p2align 2\\n\"
    \".popsection\\n\");
")
endfunction()

# quorin_embed_resources(<target> TYPE <type> NAME <name> FILE <path> [TYPE ... NAME ... FILE ...])
# Embeds files into a program or shared library as its own resources, which ResourceData
# (toolkit/resource_data.h) finds by (type, name) in that module. Each resource is an ELF
# note (owner "Quorin", type 2) whose descriptor holds the zero-ended type, the zero-ended
# name, then the file's bytes; being notes, they can be read from the loaded module and
# from its file alike. Types and names compare without case; "#12" stands for the number
# 12. The bytes are taken when the generated source is compiled, so an edited file is
# picked up by the next build.
function(quorin_embed_resources target)
  get_target_property(type ${target} TYPE)
  if(NOT type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY)$")
    message(FATAL_ERROR "quorin_embed_resources: ${target} is a ${type}; resources belong to "
                        "a program or a shared library")
  endif()
  set(args ${ARGN})
  list(LENGTH args n)
  math(EXPR rest "${n} % 6")
  if(n EQUAL 0 OR NOT rest EQUAL 0)
    message(FATAL_ERROR "quorin_embed_resources(${target}): expected TYPE <type> NAME <name> FILE <path> ...")
  endif()
  get_property(count TARGET ${target} PROPERTY QUORIN_RESOURCE_COUNT)
  if(NOT count)
    set(count 0)
  endif()
  set(first ${count})
  set(notes "")
  set(files "")
  math(EXPR last "${n} - 1")
  foreach(i RANGE 0 ${last} 6)
    math(EXPR i1 "${i} + 1")
    math(EXPR i2 "${i} + 2")
    math(EXPR i3 "${i} + 3")
    math(EXPR i4 "${i} + 4")
    math(EXPR i5 "${i} + 5")
    list(GET args ${i} k0)
    list(GET args ${i2} k2)
    list(GET args ${i4} k4)
    if(NOT k0 STREQUAL "TYPE" OR NOT k2 STREQUAL "NAME" OR NOT k4 STREQUAL "FILE")
      message(FATAL_ERROR "quorin_embed_resources(${target}): expected TYPE <type> NAME <name> FILE <path> ...")
    endif()
    list(GET args ${i1} res_type)
    list(GET args ${i3} res_name)
    list(GET args ${i5} res_file)
    get_filename_component(res_file "${res_file}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    if(NOT EXISTS "${res_file}")
      message(FATAL_ERROR "quorin_embed_resources(${target}): no file ${res_file}")
    endif()
    if(res_file MATCHES "[\"\\\\\n]")
      message(FATAL_ERROR "quorin_embed_resources(${target}): unusable file name ${res_file}")
    endif()
    _quorin_bytes_of("${res_type}" type_bytes)
    _quorin_bytes_of("${res_name}" name_bytes)
    set(label ".Lquorin_resource_${count}")
    string(APPEND notes
      "    \"\\t.p2align 2\\n\"\n"
      "    \"\\t.long 7, ${label}_end - ${label}, 2\\n\"\n"
      "    \"\\t.asciz \\\"Quorin\\\"\\n\"\n"
      "    \"\\t.p2align 2\\n\"\n"
      "    \"${label}:\\n\"\n"
      "    \"\\t.byte ${type_bytes}\\n\"\n"
      "    \"\\t.byte ${name_bytes}\\n\"\n"
      "    \"\\t.incbin \\\"${res_file}\\\"\\n\"\n"
      "    \"${label}_end:\\n\"\n")
    list(APPEND files "${res_file}")
    math(EXPR count "${count} + 1")
  endforeach()
  set_property(TARGET ${target} PROPERTY QUORIN_RESOURCE_COUNT ${count})

  # One generated source per call; the labels go on numbering from the last call.
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${target}_resources_${first}.cpp")
  file(CONFIGURE OUTPUT "${out}" @ONLY CONTENT
"// Resources of @target@, generated by quorin_embed_resources. Do not edit.
__asm__(
    \".pushsection .note.quorin.resources,\\\"aR\\\",@note\\n\"
@notes@    \"\\t.p2align 2\\n\"
    \".popsection\\n\");
")
  target_sources(${target} PRIVATE "${out}")
  set_source_files_properties("${out}" TARGET_DIRECTORY ${target} PROPERTIES OBJECT_DEPENDS "${files}")
endfunction()

# quorin_add_qt_library(<target> [EXCLUDE regex] [REQUIRES targets...] LINKS libs...
#                       [TEST_LIBS libs...])
# The static Qt library of a user-interface folder: every *.cpp and *.h of the folder (the
# headers for AUTOMOC), linked with LINKS and Qt Widgets, and its tests. Nothing is made
# while the folder has no source yet or a library it REQUIRES is not part of the build.
function(quorin_add_qt_library target)
  cmake_parse_arguments(ARG "" "EXCLUDE" "REQUIRES;LINKS;TEST_LIBS" ${ARGN})
  find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets Svg Test)
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp"
       "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  if(ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  set(cpp ${sources})
  list(FILTER cpp INCLUDE REGEX "\\.cpp$")
  if(NOT cpp)
    message(FATAL_ERROR "quorin_add_qt_library(${target}): no sources in ${CMAKE_CURRENT_SOURCE_DIR}")
  endif()
  foreach(required IN LISTS ARG_REQUIRES)
    if(NOT TARGET ${required})
      message(FATAL_ERROR "quorin_add_qt_library(${target}) needs ${required}, which is not "
                          "defined yet: list its folder earlier in QUORIN_FOLDERS")
    endif()
  endforeach()
  add_library(${target} STATIC ${sources})
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
  quorin_warnings(${target})
  quorin_library_headers(${target})
  target_link_libraries(${target} PUBLIC ${ARG_LINKS} Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Svg)
  quorin_add_tests(${target} LIBS Qt6::Test ${ARG_TEST_LIBS})
endfunction()

# quorin_add_loadable_library(<target> SOURCES files... LINKS libs... DESCRIPTION text)
# A library the program loads at run time by full path (<target>.so in the bin folder):
# only what its sources mark visible is exported, and its own copies of the static
# libraries it links stay its own, whatever the program exports.
function(quorin_add_loadable_library target)
  cmake_parse_arguments(ARG "" "DESCRIPTION" "SOURCES;LINKS" ${ARGN})
  add_library(${target} MODULE ${ARG_SOURCES})
  quorin_warnings(${target})
  set_target_properties(${target} PROPERTIES PREFIX "" CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_link_libraries(${target} PRIVATE ${ARG_LINKS})
  target_link_options(${target} PRIVATE "LINKER:--exclude-libs,ALL" "LINKER:--no-undefined")
  quorin_version_note(${target} DESCRIPTION "${ARG_DESCRIPTION}")
endfunction()

# quorin_export_program_objects(<executable>)
# Exports the program's object factory CreateObjImpl from an executable, and nothing else:
# a library in the process that carries its own copy of a toolkit piece keeps binding to
# its own copy. The target must compile app/quorin_link_export.cpp.
function(quorin_export_program_objects target)
  set(list_file "${CMAKE_SOURCE_DIR}/app/quorin_link_exports.list")
  target_link_options(${target} PRIVATE "LINKER:--dynamic-list=${list_file}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${list_file}")
endfunction()
