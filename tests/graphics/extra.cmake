if(NOT "graphics/WindowCaptureTest.cpp" IN_LIST VORN_TESTS_LEFT_OUT)
  # The window-capture test reads the X server's picture of the engine window.
  pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
  target_link_libraries(test_${name} PRIVATE PkgConfig::X11)
endif()
if(NOT VORN_PLATFORM_BACKEND STREQUAL "null")
  # The null backend's bitmap reader, compared with this build's own.
  target_sources(test_${name} PRIVATE ${CMAKE_SOURCE_DIR}/engine/platform/null/BmpFile.cpp)
endif()
