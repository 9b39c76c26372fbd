# The reliability tests run the real vorla binary, most of them under strace; they are a
# test binary of their own, labelled "reliability", so that the sanitizer pass can leave
# them out (they ran in the ordinary build).
add_executable(vorla_reliability_tests
  tests/reliability/bad_input_test.cc
  tests/reliability/concurrent_append_test.cc
  tests/reliability/link_test.cc
  tests/reliability/process.cc
  tests/reliability/reliability_tree.cc
  tests/reliability/sweep_test.cc
  tests/reliability/syscall_trace.cc
  tests/reliability/syscall_trace_test.cc
  tests/reliability/tree.cc
  tests/support/zip_reader.cc
)
target_include_directories(vorla_reliability_tests PRIVATE tests)
target_link_libraries(vorla_reliability_tests PRIVATE vorla_core GTest::gtest GTest::gtest_main)
vorla_target_options(vorla_reliability_tests)
set(VORLA_RELIABILITY_DEMO "")
if(TARGET vorla-demo)
  set(VORLA_RELIABILITY_DEMO "$<TARGET_FILE:vorla-demo>")
  add_dependencies(vorla_reliability_tests vorla-demo)
endif()
target_compile_definitions(vorla_reliability_tests PRIVATE
  VORLA_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
  VORLA_BINARY="$<TARGET_FILE:vorla>"
  VORLA_DEMO_BINARY="${VORLA_RELIABILITY_DEMO}")
add_dependencies(vorla_reliability_tests vorla)
gtest_discover_tests(vorla_reliability_tests DISCOVERY_TIMEOUT 60
  PROPERTIES LABELS reliability TIMEOUT 900)
