# Installs the library, its public headers, packtool, a pkg-config file and a CMake
# package config, so that a game builds against an installed engine:
#   pkg-config --cflags vorn2dengine           (the include path; libs: -ldl and vorbisfile)
#   find_package(Vorn2DEngine) -> Vorn2DEngine::Vorn2DEngine (the include path)
# Both bring vorbisfile (Requires: vorbisfile; a dependency found with pkg-config), whose
# header the music stream's header includes.
# The game still loads the library at run time (dlopen); Vorn2DEngine/Loader.h finds
# the installed one.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(VORN_INSTALL_INCLUDE_ROOT ${CMAKE_INSTALL_INCLUDEDIR}/Vorn2DEngine)

# The public headers are those Vorn2DEngine.h includes, directly or through another
# header, with quotes (the C++ standard library's are left to the system); each keeps
# its place below engine/, so the relative includes between them still hold.
function(vorn_public_headers out)
  set(pending ${CMAKE_SOURCE_DIR}/engine/core/Vorn2DEngine.h)
  set(found "")
  while(pending)
    list(POP_FRONT pending header)
    if(header IN_LIST found)
      continue()
    endif()
    list(APPEND found ${header})
    get_filename_component(dir ${header} DIRECTORY)
    file(STRINGS ${header} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line ${includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" name "${line}")
      get_filename_component(path ${dir}/${name} ABSOLUTE)
      if(NOT EXISTS ${path})
        message(FATAL_ERROR "${header} includes ${name}, which does not exist")
      endif()
      list(APPEND pending ${path})
    endforeach()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

vorn_public_headers(VORN_PUBLIC_HEADERS)
# Every header Vorn2DEngine.h reads is a configure dependency: a new include is seen.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${VORN_PUBLIC_HEADERS})
foreach(header ${VORN_PUBLIC_HEADERS})
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/engine ${header})
  get_filename_component(reldir ${rel} DIRECTORY)
  install(FILES ${header} DESTINATION ${VORN_INSTALL_INCLUDE_ROOT}/${reldir} COMPONENT Development)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/sdk/Vorn2DEngine.h ${CMAKE_SOURCE_DIR}/sdk/Loader.h
        DESTINATION ${VORN_INSTALL_INCLUDE_ROOT} COMPONENT Development)

install(TARGETS Vorn2DEngine LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime)
install(TARGETS packtool maptool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime)

# The pkg-config file and the loader's record of where the library lies name the
# prefix the files are really installed to (cmake --install --prefix may change it), so
# they are written when installing.
set(VORN_INSTALL_STAGE ${CMAKE_BINARY_DIR}/install)
install(CODE "
  set(VORN_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
  set(VORN_LIBDIR \"${CMAKE_INSTALL_LIBDIR}\")
  set(VORN_INCLUDEDIR \"${CMAKE_INSTALL_INCLUDEDIR}\")
  set(VORN_VERSION \"${PROJECT_VERSION}\")
  set(VORN_DL_LIBS \"${CMAKE_DL_LIBS}\")
  configure_file(\"${CMAKE_SOURCE_DIR}/cmake/vorn2dengine.pc.in\" \"${VORN_INSTALL_STAGE}/vorn2dengine.pc\" @ONLY)
  configure_file(\"${CMAKE_SOURCE_DIR}/cmake/InstallDirs.h.in\" \"${VORN_INSTALL_STAGE}/InstallDirs.h\" @ONLY)
" COMPONENT Development)
install(FILES ${VORN_INSTALL_STAGE}/vorn2dengine.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT Development)
install(FILES ${VORN_INSTALL_STAGE}/InstallDirs.h
        DESTINATION ${VORN_INSTALL_INCLUDE_ROOT} COMPONENT Development)

# CMake package: Vorn2DEngine::Vorn2DEngine carries the include path and the loader's
# knowledge of where the library is installed; linking it links libdl and vorbisfile.
set(VORN_CONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Vorn2DEngine)
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/Vorn2DEngineConfig.cmake.in
  ${VORN_INSTALL_STAGE}/Vorn2DEngineConfig.cmake
  INSTALL_DESTINATION ${VORN_CONFIG_DIR}
  PATH_VARS CMAKE_INSTALL_INCLUDEDIR CMAKE_INSTALL_LIBDIR CMAKE_INSTALL_BINDIR)
write_basic_package_version_file(${VORN_INSTALL_STAGE}/Vorn2DEngineConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${VORN_INSTALL_STAGE}/Vorn2DEngineConfig.cmake
              ${VORN_INSTALL_STAGE}/Vorn2DEngineConfigVersion.cmake
        DESTINATION ${VORN_CONFIG_DIR} COMPONENT Development)
