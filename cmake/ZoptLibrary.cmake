# One static library per source folder: every .cpp of the folder, headers included as
# "folder/name.h" from src/. A folder without sources yet gives an interface library, so that
# targets can name it before its first code arrives.
function(zopt_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

include(GoogleTest)

# Test programs and the window library are built in batches of sources, one compiler run each:
# most of their build is the parsing of the same test framework and Qt headers, which a batch does
# once. Helpers in the anonymous namespaces of different files therefore need distinct names; the
# test script parses each target as one batch (scripts/one-batch.sh), so that two files that would
# clash in some batch clash there, wherever the batch boundaries fall today. ZOPT_BATCH_SIZE 0
# builds each target as one batch.
function(zopt_batch_build target)
  if(ZOPT_BATCH_TESTS)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ZOPT_BATCH_SIZE})
  endif()
endfunction()

# Registers a GoogleTest program with CTest. By default every case is a test of its own, so that
# CTest runs the cases of one program side by side. With ZOPT_TEST_SHARDS set, the program runs as
# that many processes instead, each taking every N-th case (GoogleTest's sharding): a sanitized
# program costs more to start and to end (loading, leak check) than most of its cases take, so the
# sanitizer trees run a few processes per program. Each shard writes GoogleTest's report into
# Testing/gtest/, where the test script counts the cases. The timeout is per test; cases that make
# and probe real media with ffmpeg take minutes on a loaded machine. ENVIRONMENT applies to the
# cases and to the listing.
function(zopt_register_gtests name)
  cmake_parse_arguments(ARG "" "" "ENVIRONMENT" ${ARGN})
  if(ZOPT_TEST_SHARDS GREATER 0)
    math(EXPR last "${ZOPT_TEST_SHARDS} - 1")
    foreach(shard RANGE ${last})
      set(test ${name}:shard${shard})
      set(environment GTEST_TOTAL_SHARDS=${ZOPT_TEST_SHARDS} GTEST_SHARD_INDEX=${shard} ${ARG_ENVIRONMENT})
      add_test(NAME ${test}
               COMMAND ${name} --gtest_output=xml:${PROJECT_BINARY_DIR}/Testing/gtest/${name}-${shard}.xml
               WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
      set_tests_properties(${test} PROPERTIES
        TIMEOUT 900 LABELS ${name}
        ENVIRONMENT "${environment}")
    endforeach()
  else()
    if(ARG_ENVIRONMENT)
      # The listing runs the program too: a window test program needs its platform already there.
      set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "env;${ARG_ENVIRONMENT}")
    endif()
    gtest_discover_tests(${name}
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      DISCOVERY_TIMEOUT 60
      PROPERTIES TIMEOUT 900 LABELS ${name})
  endif()
  set_property(GLOBAL APPEND PROPERTY ZOPT_TEST_TARGETS ${name})
endfunction()

# One test program per test folder: every *_test.cpp of the folder.
function(zopt_test name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  zopt_batch_build(${name})
  target_compile_definitions(${name} PRIVATE ZOPT_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                             ZOPT_BINARY_DIR="${PROJECT_BINARY_DIR}")
  zopt_register_gtests(${name})
endfunction()

# A libFuzzer target over one parser; linked and run only with ZOPT_FUZZ (clang). Libraries named that do
# not exist yet are passed over.
function(zopt_fuzzer name source)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  if(ZOPT_FUZZ)
    add_executable(${name} ${source})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    # Without libFuzzer the harness is still compiled, so that the ordinary build breaks when the
    # core's names change under it, and the conventions check reads it.
    add_library(${name} OBJECT ${source})
  endif()
  foreach(dep ${ARG_DEPS})
    if(TARGET ${dep})
      target_link_libraries(${name} PRIVATE ${dep})
    endif()
  endforeach()
endfunction()
