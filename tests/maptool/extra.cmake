# The tests run the maptool program itself and compress layer data with zlib.
add_dependencies(test_maptool maptool)
find_package(ZLIB REQUIRED)
target_link_libraries(test_maptool PRIVATE ZLIB::ZLIB)
