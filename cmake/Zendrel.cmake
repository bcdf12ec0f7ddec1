# Sources of a folder are globbed so that a new file needs no edit here.
function(zendrel_glob out)
  set(files)
  foreach(dir IN LISTS ARGN)
    file(GLOB found CONFIGURE_DEPENDS
      ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.h)
    list(APPEND files ${found})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

function(zendrel_pch target)
  target_precompile_headers(${target} PRIVATE
    <cstdint> <cstring> <string> <vector> <memory> <algorithm>
    <QtCore/QString> <QtCore/QByteArray> <QtCore/QObject> ${ARGN})
endfunction()

# Tests check behaviour, not speed: unoptimised and without debug
# information. Their cost is mostly Qt's and the test framework's headers, so
# every test program reuses the one precompiled header of the test support
# library, whose compile definitions they all share.
function(zendrel_test_build target)
  # Sanitizer reports need the line numbers.
  if(NOT ZENDREL_ASAN)
    target_compile_options(${target} PRIVATE -O0 -g0)
  endif()
endfunction()

# One test program per subsystem folder; each runs as one CTest test.
function(zendrel_test name)
  cmake_parse_arguments(T "" "" "DIRS;LIBS" ${ARGN})
  zendrel_glob(sources ${T_DIRS})
  add_executable(${name} ${sources} ${CMAKE_SOURCE_DIR}/tests/test_main.cpp)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${T_LIBS} zendrel_testsupport)
  zendrel_test_build(${name})
  target_precompile_headers(${name} REUSE_FROM zendrel_testsupport)
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ZENDREL_TEST_DATA=${CMAKE_SOURCE_DIR}/tests/data"
    TIMEOUT 900)
endfunction()

# A static library of the sources in DIRS; an interface library while the
# folders are still empty.
function(zendrel_library name)
  cmake_parse_arguments(L "" "" "DIRS;DEPS;EXCLUDE" ${ARGN})
  zendrel_glob(sources ${L_DIRS})
  foreach(ex IN LISTS L_EXCLUDE)
    list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/${ex})
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${L_DEPS})
    zendrel_pch(${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${L_DEPS})
  endif()
endfunction()
