# Read by ctest after the discovered test lists: the tests that hold a page's time to a bound run
# alone, so that the other tests of a parallel run (ASan's above all) do not take their cores.
set_tests_properties(ConsoleLoginLoad.SixteenWrongPasswordPostersDoNotSlowTheChartPage
                     PROPERTIES RUN_SERIAL TRUE)
