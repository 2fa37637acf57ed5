# inkharbor_test(NAME SOURCES... LIBS ... [INCLUDES DIR...] [TIMEOUT SECONDS]): one GoogleTest
# executable registered with CTest; INCLUDES lets a folder's tests see its private headers.
# CTest ends each of its tests that runs longer than TIMEOUT seconds (default 120, far
# beyond what any of them needs on a busy machine), so a hang fails the test; tests
# themselves never time anything.
function(inkharbor_test name)
  if(NOT BUILD_TESTING)
    return()
  endif()
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;INCLUDES" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${T_INCLUDES})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "INKHARBOR_SOURCE_DIR=${PROJECT_SOURCE_DIR}" TIMEOUT ${T_TIMEOUT})
endfunction()

# inkharbor_benchmark(NAME SOURCES... LIBS ... [INCLUDES DIR...]): one Google Benchmark
# executable (not a test).
function(inkharbor_benchmark name)
  if(NOT INKHARBOR_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(B "" "" "SOURCES;LIBS;INCLUDES" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
  target_include_directories(${name} PRIVATE ${B_INCLUDES})
endfunction()
