# Helpers that declare the module libraries, their tests and benchmarks.
#
# Every folder under src/ is one static library mw_<folder>. Persistent classes
# do not rely on static initialisers to register with the class factory (the
# linker drops object files of a static library that nothing references);
# each module that has persistent classes offers an explicit registration
# function that the document set-up and the tests call.

# -Wshadow=local is GCC's spelling; clang has no check limited to locals, and its
# -Wshadow also flags members and globals, so clang builds go without it.
set(MW_WARNING_FLAGS -Wall -Wextra -Wpedantic -Wnon-virtual-dtor $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local>)

# Libraries and test programs compile in batches of sources (a unity build): most sources
# spend their time parsing the same heavy headers and instantiating the same templates, which a
# batch does once. File-local names (in an unnamed namespace) must therefore differ between the
# sources of one target.
option(MW_UNITY_BUILD "Compile libraries and test programs in batches of sources" ON)
set(MW_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per batch of a unity build")

# mw_add_module(<name> SOURCES ... [ALONE ...] [DEPS ...] [PRIVATE_DEPS ...])
# ALONE: sources that compile by themselves in a unity build, because a class of theirs with
# external linkage (an implementation class, a reader) holds members or bases of file-local types:
# GCC warns about that (-Wsubobject-linkage) in a source that is not the main file it compiles.
function(mw_add_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;ALONE;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(mw_${name} STATIC ${ARG_SOURCES})
  if(MW_UNITY_BUILD)
    set_target_properties(mw_${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${MW_UNITY_BATCH_SIZE})
    if(ARG_ALONE)
      set_source_files_properties(${ARG_ALONE} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
    # A source with a translation helper of its own (Tr or Translate) compiles alone: each such
    # helper names its own context, and the translation tools know them by that one name. So
    # does a table's source with its own unscoped Column enumeration, whose short column names
    # would meet those of the other tables.
    foreach(source IN LISTS ARG_SOURCES)
      get_filename_component(path "${source}" ABSOLUTE)
      if(path MATCHES "\\.cpp$" AND EXISTS "${path}")
        file(STRINGS "${path}" alone REGEX "^(QString (Tr|Translate)\\(const char\\* text\\)|enum Column( : int)? {.*)$" LIMIT_COUNT 1)
        if(alone)
          set_source_files_properties("${source}" PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
        endif()
      endif()
    endforeach()
  endif()
  target_include_directories(mw_${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_compile_options(mw_${name} PRIVATE ${MW_WARNING_FLAGS})
  target_link_libraries(mw_${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# mw_add_test(<folder> [OWN_MAIN] SOURCES ... DEPS ...)
# One test executable per folder. It runs twice: once in the environment as
# it is, and once under a German locale, which the test main installs the way
# Qt does on Unix, so that locale-dependent number text shows up as failures.
# OWN_MAIN: the sources bring their own main (one that must create an application
# object first) instead of the shared test main.
function(mw_add_test folder)
  cmake_parse_arguments(ARG "OWN_MAIN" "" "SOURCES;DEPS" ${ARGN})
  set(target test_${folder})
  add_executable(${target} ${ARG_SOURCES})
  target_compile_options(${target} PRIVATE ${MW_WARNING_FLAGS})
  if(ARG_OWN_MAIN)
    target_link_libraries(${target} PRIVATE ${ARG_DEPS} mw_utils GTest::gtest GTest::gmock)
    target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
  else()
    target_link_libraries(${target} PRIVATE ${ARG_DEPS} mw_testmain GTest::gtest GTest::gmock)
  endif()
  if(MW_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${MW_UNITY_BATCH_SIZE})
  endif()
  add_test(NAME ${folder} COMMAND ${target})
  add_test(NAME ${folder}_de_DE COMMAND ${target})
  set_tests_properties(${folder}_de_DE PROPERTIES ENVIRONMENT "LC_ALL=de_DE.UTF-8")
endfunction()

# mw_add_benchmark(<name> SOURCES ... DEPS ...)
function(mw_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(bench_${name} ${ARG_SOURCES})
  target_compile_options(bench_${name} PRIVATE ${MW_WARNING_FLAGS})
  target_link_libraries(bench_${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  # Helpers shared by the benchmark programs, as "common/...".
  target_include_directories(bench_${name} PRIVATE "${PROJECT_SOURCE_DIR}/bench")
endfunction()
