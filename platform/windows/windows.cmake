# The Windows build: self-contained, stripped programs that import only the system's own libraries.
# No link time in the header: the same sources give the same bytes.
add_link_options(-static -static-libgcc -static-libstdc++ -s -Wl,--no-insert-timestamp)
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)  # listed through Wine when ctest runs
