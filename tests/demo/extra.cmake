# The demo's packs are made by the build; the test reads them and the demo's asset table.
add_dependencies(test_${name} demo_packs)
target_include_directories(test_${name} PRIVATE ${CMAKE_SOURCE_DIR}/examples/demo)
target_link_libraries(test_${name} PRIVATE PkgConfig::FFMPEG)
