if(NOT "input/X11Test.cpp" IN_LIST VORN_TESTS_LEFT_OUT)
  # The game the X11 input test runs under Xvfb.
  add_executable(input_x11_probe ${dir}/x11probe/main.cpp)
  target_link_libraries(input_x11_probe PRIVATE vorn_static)
  add_dependencies(test_${name} input_x11_probe)
  target_compile_definitions(test_${name} PRIVATE VORN_X11_PROBE="$<TARGET_FILE:input_x11_probe>")
endif()
