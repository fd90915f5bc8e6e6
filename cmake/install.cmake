# Install rules: the game, its data, and what a desktop needs to list it.
#   cmake --install build --prefix /usr/local      (DESTDIR=... stages it)
# The installed binary finds its data in ../share/grabbleton beside its bin/
# folder, so the prefix is not compiled in and a staged copy runs as well.
if(CMAKE_SYSTEM_NAME STREQUAL "Emscripten")
  return()  # the web build is a folder for a static host (make web)
endif()
include(GNUInstallDirs)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(GRABBLETON_APP_ID org.grabbleton.grabbleton)
set(GRABBLETON_DIST ${PROJECT_SOURCE_DIR}/dist)

install(TARGETS grabbleton RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets ${PROJECT_SOURCE_DIR}/cutscenes
        DESTINATION ${CMAKE_INSTALL_DATADIR}/grabbleton)
install(FILES ${GRABBLETON_DIST}/${GRABBLETON_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${GRABBLETON_DIST}/${GRABBLETON_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# tools/scenes/icon_sizes.py makes these from assets/icon_1024.png.
foreach(size 16 22 24 32 48 64 128 256 512)
  install(FILES ${GRABBLETON_DIST}/icons/${size}x${size}/grabbleton.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# Manual page and changelog compressed the way Debian keeps them (-n: no
# name or time stamp in the gzip header, so the bytes do not change).
find_program(GZIP_EXECUTABLE gzip REQUIRED)
set(man_gz ${PROJECT_BINARY_DIR}/dist/grabbleton.6.gz)
set(changelog_gz ${PROJECT_BINARY_DIR}/dist/changelog.gz)
add_custom_command(OUTPUT ${man_gz}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/dist
  COMMAND ${GZIP_EXECUTABLE} -9n -c ${GRABBLETON_DIST}/grabbleton.6 > ${man_gz}
  DEPENDS ${GRABBLETON_DIST}/grabbleton.6 VERBATIM)
add_custom_command(OUTPUT ${changelog_gz}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/dist
  COMMAND ${GZIP_EXECUTABLE} -9n -c ${GRABBLETON_DIST}/changelog > ${changelog_gz}
  DEPENDS ${GRABBLETON_DIST}/changelog VERBATIM)
add_custom_target(grabbleton_dist ALL DEPENDS ${man_gz} ${changelog_gz})
install(FILES ${man_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${GRABBLETON_DIST}/copyright ${changelog_gz}
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The staged install, started from another folder, must find its data.
if(GRABBLETON_TESTS)
  add_test(NAME install_staged
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/install/staged.sh ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR})
  set_tests_properties(install_staged PROPERTIES TIMEOUT 120
    ENVIRONMENT "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy")
  if(THEORA_FOUND)
    add_test(NAME install_loaded_depends
             COMMAND bash ${PROJECT_SOURCE_DIR}/tests/install/loaded_depends.sh ${PROJECT_BINARY_DIR})
  endif()
endif()
