# Shared build helpers.
include(GoogleTest)

# halberd_add_gtest(<name> [THREADED] SOURCES <files...> LIBS <targets...> [LAUNCHER <program>]
#                   [TIMEOUT <s>] [LABEL <labels...>])
# Builds a GoogleTest executable outside the program folder and registers its tests with CTest.
# Tests learn the program folder (where halberd, the device libraries and res/Skin live) from
# HALBERD_TEST_BIN_DIR and get a scratch folder of their own from HALBERD_TEST_TMP_DIR. They keep
# pointer settings in Halberd's own file (HALBERD_POINTER=file), never on the tester's desktop. A
# LAUNCHER runs the executable, for the listing of its tests and for every test; a LABEL lets
# `ctest -L` pick the executable's tests.
# THREADED marks a program any of whose tests runs a second thread: device jobs on job threads
# (a page, the main window, a fixture's ReadOnJobThread), the macro files' background writer, the
# T402 library's watcher, the simulated bus, or a thread of the test's own. Its tests get the label
# `threaded`, which `scripts/tsan threaded` runs under ThreadSanitizer, and the program joins the
# target `threaded_test_programs`, which that script builds. A new test in a marked program is
# found without further change; a new program that runs threads needs THREADED.
if(NOT TARGET threaded_test_programs)
  add_custom_target(threaded_test_programs)
endif()
function(halberd_add_gtest name)
  cmake_parse_arguments(ARG "THREADED" "LAUNCHER;TIMEOUT" "SOURCES;LIBS;DEPENDS;LABEL" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  # The sources compile in batches of eight, each batch one translation unit: GoogleTest's and
  # Qt's headers and their templates are compiled once per batch instead of once per file, which
  # takes about a third off a fresh test build. A test file's file-local names must therefore
  # differ from those of the files beside it; what several files need lives in a shared header.
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  if(ARG_LAUNCHER)
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR ${ARG_LAUNCHER})
  endif()
  set(properties)
  if(ARG_TIMEOUT)
    list(APPEND properties TIMEOUT ${ARG_TIMEOUT})
  endif()
  set(labels ${ARG_LABEL})
  if(ARG_THREADED)
    list(APPEND labels threaded)
    add_dependencies(threaded_test_programs ${name})
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests-bin)
  target_compile_definitions(${name} PRIVATE
    HALBERD_TEST_BIN_DIR="${HALBERD_BIN_DIR}"
    HALBERD_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    HALBERD_TEST_TMP_DIR="${CMAKE_BINARY_DIR}/test-tmp/${name}")
  if(ARG_DEPENDS)
    add_dependencies(${name} ${ARG_DEPENDS})
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ENVIRONMENT_MODIFICATION "HALBERD_POINTER=set:file"
               ${properties})
  if(labels)
    # The labels are set once the tests are discovered (CTest reads this file after the
    # discovery's): the discovery passes its properties on one by one and would split a list of
    # labels into property names.
    set(label_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
    file(WRITE ${label_file}
         "if(DEFINED ${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${labels}\")\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${label_file})
  endif()
endfunction()
