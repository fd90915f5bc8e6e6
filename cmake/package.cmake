# The Debian package (make deb), made by CPack's DEB generator from the same
# install rules as `cmake --install` (cmake/install.cmake), so there is one
# list of what gets installed. The runtime dependencies are read off the
# binary by dpkg-shlibdeps, never typed in. `make deb` sets the binary folder
# to games/, as Debian keeps games in /usr/games.
if(CMAKE_SYSTEM_NAME STREQUAL "Emscripten")
  return()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME grabbleton)
# Keep in step with dist/changelog and the metainfo's release.
set(CPACK_PACKAGE_VERSION 1.0.0)
set(CPACK_PACKAGE_VENDOR "The Grabbleton developers")
set(GRABBLETON_DEB_MAINTAINER "Grabbleton developers <packages@grabbleton.org>" CACHE STRING
  "Maintainer of the Debian package")
set(CPACK_PACKAGE_CONTACT "${GRABBLETON_DEB_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "gentle claw-machine game for young children")
# CPack indents these lines and turns the empty one into " .".
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Pick one of eleven themed claw machines, steer the claw over a pile of
plush toys and drop it to see what it brings back. Every stuffie won moves
into a collection room that keeps growing from one game to the next.

It plays with a keyboard, a gamepad, a mouse or a touchscreen. There are no
ads, no accounts and nothing to buy, and it never goes on the internet.")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libtheoradec and libogg are loaded when the first video plays, so
# dpkg-shlibdeps does not see them in the binary: their dependencies come
# from the shlibs entries of the packages that hold them, as dpkg-shlibdeps
# would have read them.
set(loaded_library_depends "")
find_program(DPKG_QUERY dpkg-query)
if(THEORA_FOUND AND DPKG_QUERY)
  foreach(lib IN LISTS THEORA_LINK_LIBRARIES)
    get_filename_component(real "${lib}" REALPATH)
    get_filename_component(name "${lib}" NAME_WE)
    execute_process(COMMAND ${DPKG_QUERY} -S "${real}" OUTPUT_VARIABLE owner
                    RESULT_VARIABLE rc ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    string(REGEX REPLACE ":.*" "" owner "${owner}")
    set(depend "")
    if(rc EQUAL 0 AND owner)
      execute_process(COMMAND ${DPKG_QUERY} --control-show "${owner}" shlibs
                      OUTPUT_VARIABLE shlibs ERROR_QUIET)
      string(REGEX MATCH "(^|\n)${name} [^ \n]+ ([^\n]+)" line "${shlibs}")
      set(depend "${CMAKE_MATCH_2}")
    endif()
    if(depend)
      list(APPEND loaded_library_depends "${depend}")
    else()
      message(WARNING "No Debian package holds ${real}: a package made here would not depend on it")
    endif()
  endforeach()
  list(JOIN loaded_library_depends ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
endif()
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_OUTPUT_FILE_PREFIX ${PROJECT_BINARY_DIR})
include(CPack)
