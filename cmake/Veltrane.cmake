# Helpers shared by the folder targets.

# vt_add_library(<name> [WIDGETS] LIBS <libs...>)
# Every .cpp/.h of the calling folder (and of its subfolders) belongs to the target;
# new files need no edit of the CMakeLists.
function(vt_add_library name)
  cmake_parse_arguments(ARG "" "" "LIBS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(pattern IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${pattern}")
  endforeach()
  if(NOT sources)
    return() # a folder without code yet
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()

# vt_add_gtest(<name> [GUI] SOURCES ... LIBS ...): a GoogleTest binary run by CTest.
# GUI gives the test a QApplication (offscreen) instead of a QCoreApplication.
function(vt_add_gtest name)
  cmake_parse_arguments(ARG "GUI" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_GUI)
    set(main vt_testmain_gui)
  else()
    set(main vt_testmain)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock ${main})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTWEBENGINE_DISABLE_SANDBOX=1;QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu;VT_BROWSER_MODULE_DIR=${CMAKE_BINARY_DIR}/lib/veltrane"
    TIMEOUT 300)
  if(ARG_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
endfunction()

# vt_add_qtest(<name> SOURCES ... LIBS ...): a QtTest binary (windows, offscreen).
function(vt_add_qtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Test)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTWEBENGINE_DISABLE_SANDBOX=1;QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu;VT_BROWSER_MODULE_DIR=${CMAKE_BINARY_DIR}/lib/veltrane"
    TIMEOUT 300)
endfunction()

# vt_add_x11_test(<name> <test binary> <gtest filter>): tests of a binary run
# again on a virtual X display, where a window's native window is made anew as
# on a desktop (the offscreen platform never does); only where xvfb-run is.
function(vt_add_x11_test name binary filter)
  find_program(VT_XVFB_RUN xvfb-run)
  if(VT_ENGINES_ONLY OR NOT VT_XVFB_RUN)
    return()
  endif()
  add_test(NAME ${name}
           COMMAND ${VT_XVFB_RUN} -a -s "-screen 0 1280x1024x24" $<TARGET_FILE:${binary}> --gtest_filter=${filter})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=xcb;QTWEBENGINE_DISABLE_SANDBOX=1;QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu;VT_BROWSER_MODULE_DIR=${CMAKE_BINARY_DIR}/lib/veltrane"
    TIMEOUT 300)
endfunction()

# vt_add_fuzzer(<name> SOURCES ... LIBS ...): a libFuzzer target over one reader
# of outside input, with its seed corpus in tests/fuzz/corpus/<name>/. Built
# only in the fuzz configuration (clang, VT_FUZZ=ON, engines only); CTest runs
# it over its corpus and then for VT_FUZZ_SECONDS.
function(vt_add_fuzzer name)
  if(NOT VT_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name}_fuzz ${ARG_SOURCES})
  target_link_libraries(${name}_fuzz PRIVATE ${ARG_LIBS})
  target_include_directories(${name}_fuzz PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_options(${name}_fuzz PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name}_fuzz PROPERTIES AUTOMOC OFF)
  set(work ${CMAKE_CURRENT_BINARY_DIR}/corpus/${name})
  set(artifacts ${CMAKE_BINARY_DIR}/fuzz-findings)
  file(MAKE_DIRECTORY ${work} ${artifacts})
  # New inputs go to the work folder, never into the seed corpus in the tree;
  # a crashing input is kept as fuzz-findings/<name>-crash-<hash>.
  add_test(NAME fuzz_${name}
           COMMAND ${name}_fuzz -max_total_time=${VT_FUZZ_SECONDS} -seed=${VT_FUZZ_SEED} -rss_limit_mb=2048 -timeout=10
                   -artifact_prefix=${artifacts}/${name}-
                   ${work} ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name})
  set_tests_properties(fuzz_${name} PROPERTIES LABELS fuzz TIMEOUT 300)
endfunction()
