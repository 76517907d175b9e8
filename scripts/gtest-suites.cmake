# Read by ctest when it starts (a test include file): the ctest entries of a GoogleTest program
# that scripts/gtest-suites.py listed when the program was built, one a line ("<name> <filter>"),
# each added as "<prefix><name>" running `<program> --gtest_filter=<filter>`. Set before
# including: QNL_SUITE_PROGRAM, QNL_SUITE_LIST (the list file), QNL_SUITE_PREFIX, QNL_SUITE_DIR
# (the working directory), QNL_SUITE_ENVIRONMENT, QNL_SUITE_ENVIRONMENT_MODIFICATION,
# QNL_SUITE_LAUNCHER (a command the program runs under, may be empty) and QNL_SUITE_PROPERTIES
# (further test properties, name and value in turn, may be empty).
# A program not built yet gives one entry that fails, naming it, so that no suite goes missing
# unseen.
if(NOT EXISTS "${QNL_SUITE_LIST}")
  add_test("${QNL_SUITE_PREFIX}NOT_BUILT" "${QNL_SUITE_PROGRAM}_NOT_BUILT")
  return()
endif()
file(STRINGS "${QNL_SUITE_LIST}" qnl_entries)
foreach(qnl_line IN LISTS qnl_entries)
  string(FIND "${qnl_line}" " " qnl_space)
  string(SUBSTRING "${qnl_line}" 0 ${qnl_space} qnl_name)
  math(EXPR qnl_space "${qnl_space} + 1")
  string(SUBSTRING "${qnl_line}" ${qnl_space} -1 qnl_filter)
  set(qnl_entry "${QNL_SUITE_PREFIX}${qnl_name}")
  add_test("${qnl_entry}" ${QNL_SUITE_LAUNCHER} "${QNL_SUITE_PROGRAM}" "--gtest_filter=${qnl_filter}")
  set_tests_properties("${qnl_entry}" PROPERTIES
    WORKING_DIRECTORY "${QNL_SUITE_DIR}"
    ENVIRONMENT "${QNL_SUITE_ENVIRONMENT}"
    ENVIRONMENT_MODIFICATION "${QNL_SUITE_ENVIRONMENT_MODIFICATION}"
    ${QNL_SUITE_PROPERTIES})
endforeach()
