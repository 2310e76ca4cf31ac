# zuvel_fuzz_target(<name> SOURCES ... LIBS ...): the fuzz target fuzz_<name> of the folder
# tests/fuzz/<name>, fed its seed corpus tests/fuzz/<name>/corpus by the test "fuzz_<name>".
#   normal build: linked with FuzzReplay.cpp, a main that feeds every corpus file once;
#   ZUVEL_FUZZ=ON (clang): linked with libFuzzer; the test runs the corpus with -runs=0 and
#   scripts/fuzz runs real fuzzing.
include_guard(GLOBAL)

if(NOT TARGET fuzz_all)
  add_custom_target(fuzz_all)
endif()

function(zuvel_fuzz_target name)
  cmake_parse_arguments(ZF "" "" "SOURCES;LIBS" ${ARGN})
  set(target fuzz_${name})
  set(ZUVEL_FUZZ_DIR ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
  if(ZUVEL_FUZZ)
    add_executable(${target} ${ZF_SOURCES} ${ZUVEL_FUZZ_DIR}/FuzzVersion.cpp)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    add_test(NAME ${target} COMMAND ${target} -runs=0 ${CMAKE_CURRENT_SOURCE_DIR}/corpus)
  else()
    add_executable(${target} ${ZF_SOURCES} ${ZUVEL_FUZZ_DIR}/FuzzReplay.cpp ${ZUVEL_FUZZ_DIR}/FuzzVersion.cpp)
    add_test(NAME ${target} COMMAND ${target} ${CMAKE_CURRENT_SOURCE_DIR}/corpus)
  endif()
  target_include_directories(${target} PRIVATE ${ZUVEL_FUZZ_DIR})
  target_link_libraries(${target} PRIVATE ${ZF_LIBS})
  # The version block is looked up with dlsym in the executable itself.
  set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
  set_tests_properties(${target} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120)
  add_dependencies(fuzz_all ${target})
endfunction()
