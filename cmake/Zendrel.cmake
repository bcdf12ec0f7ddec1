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

# A cold build pays mostly for reading the same Qt and test framework
# headers again in every file; unity batches read them once per batch.
# (Precompiled headers cost more to load here than they save.)
option(ZENDREL_UNITY "Compile sources in unity batches" ON)
function(zendrel_unity target batch)
  if(ZENDREL_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch})
  endif()
endfunction()

# Must be called in the folder whose CMakeLists makes the target, as source
# file properties belong to a folder.
function(zendrel_compile_alone)
  list(TRANSFORM ARGN PREPEND ${CMAKE_SOURCE_DIR}/ OUTPUT_VARIABLE files)
  set_source_files_properties(${files} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# Tests check behaviour, not speed: unoptimised and without debug
# information.
function(zendrel_test_build target)
  # Sanitizer reports need the line numbers.
  if(NOT ZENDREL_ASAN)
    target_compile_options(${target} PRIVATE -O0 -g0)
  endif()
endfunction()

# One test program per subsystem folder; each runs as one CTest test. The
# tests that APART names (a test name, then a filter of the program's tests)
# run as a CTest test of their own, beside the others.
function(zendrel_test name)
  cmake_parse_arguments(T "" "" "DIRS;LIBS;APART" ${ARGN})
  zendrel_glob(sources ${T_DIRS})
  add_executable(${name} ${sources} ${CMAKE_SOURCE_DIR}/tests/test_main.cpp)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${T_LIBS} zendrel_testsupport)
  zendrel_test_build(${name})
  zendrel_unity(${name} 16)
  set(tests ${name})
  if(T_APART)
    list(GET T_APART 0 apart)
    list(GET T_APART 1 filter)
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1 --gtest_filter=-${filter})
    add_test(NAME ${apart} COMMAND ${name} --gtest_brief=1 --gtest_filter=${filter})
    list(APPEND tests ${apart})
  else()
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  endif()
  set_tests_properties(${tests} PROPERTIES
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
    zendrel_unity(${name} 16)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${L_DEPS})
  endif()
endfunction()
