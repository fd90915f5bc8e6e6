# The emscripten side of the build: links the emcc-built SDL2 (and Theora when
# tools/setup_web.sh made it), preloads the game's data at the paths the game
# asks for, mounts the persistent user folder, and wraps it all in our page.
#
# The toolchain is Debian's emscripten 3.1.6 (clang 14, its libc++): it has no
# floating-point std::to_chars/from_chars, ships coroutines only as
# <experimental/coroutine> (see compat/), and musl's <limits.h> defines
# PAGE_SIZE. It uses the prebuilt system libraries that the package installs
# (a read-only cache), so nothing is built into a home directory.

# Fill-ins for what the web toolchain's C++ library lacks (<coroutine>), for
# every layer (they all build on the engine).
target_include_directories(grabbleton_engine BEFORE PUBLIC ${PROJECT_SOURCE_DIR}/web/compat)
target_compile_options(grabbleton_engine PUBLIC -Wno-deprecated-experimental-coroutine)

# Theora for the cutscene videos, when the deps prefix has it.
if(EXISTS ${WEB_DEPS_PREFIX}/lib/libtheoradec.a AND EXISTS ${WEB_DEPS_PREFIX}/lib/libogg.a)
  # The prefix's own include folder, for <ogg/ogg.h> and <theora/theoradec.h>.
  target_include_directories(grabbleton_engine PRIVATE ${WEB_DEPS_PREFIX}/include)
  target_link_libraries(grabbleton_engine PRIVATE ${WEB_DEPS_PREFIX}/lib/libtheoradec.a
                                                 ${WEB_DEPS_PREFIX}/lib/libogg.a)
  target_compile_definitions(grabbleton_engine PRIVATE GRABBLETON_HAVE_THEORA=1)
endif()

set_target_properties(grabbleton PROPERTIES SUFFIX ".html")

set(WEB_DIR ${PROJECT_SOURCE_DIR}/web)
set(WEB_LINK_FLAGS
  -sUSE_SDL=0
  -sALLOW_MEMORY_GROWTH=1
  # The packaged emcc calls its HTML minifier wrongly; the page is small anyway.
  -sMINIFY_HTML=0
  -sINITIAL_MEMORY=134217728
  -sFORCE_FILESYSTEM=1
  -sMIN_WEBGL_VERSION=1
  -sMAX_WEBGL_VERSION=2
  # pre.js and the browser test reach the file system through these.
  "-sEXPORTED_RUNTIME_METHODS=['FS','IDBFS','ENV']"
  # What SDL2's own scripts call (see library_grabbleton.js).
  --js-library ${WEB_DIR}/library_grabbleton.js
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=['grabbleton_sdl_runtime']"
  -lidbfs.js
  -lGL
  --shell-file ${WEB_DIR}/shell.html
  --pre-js ${WEB_DIR}/pre.js
  # Size: the smallest code.
  -Oz
)
# Link-time optimisation is out, and the screenshot runs stay at -O3: at
# those settings this clang turns a coroutine's resume into a tail call,
# which its wasm target cannot emit.
foreach(layer grabbleton_engine grabbleton_platform grabbleton_ui grabbleton_scripts)
  get_target_property(layer_sources ${layer} SOURCES)
  foreach(src ${layer_sources})
    if(NOT src MATCHES "demos\\.cpp$")
      set_property(SOURCE ${src} APPEND PROPERTY COMPILE_OPTIONS -Oz)
    endif()
  endforeach()
endforeach()
target_compile_options(grabbleton PRIVATE -Oz)

# The data the web needs, and no more, in two packages. The first, loaded
# before the game starts, holds only what the tap screen shows: the font,
# its backdrop (the intro's first still frame) and the icon in the web's
# 512 px rendition. The page fetches the second after the first frame:
# sprites, backgrounds, the menu's backdrop, music and the web's lighter
# rendition of the intro under the desktop's name. The other still frames,
# only the fallback for a video that cannot play, lie beside the page and
# are fetched when a slideshow needs them; the other cutscenes are never
# played.
set(A ${PROJECT_SOURCE_DIR}/assets)
list(APPEND WEB_LINK_FLAGS
  "SHELL:--preload-file ${A}/fonts@/assets/fonts"
  "SHELL:--preload-file ${A}/intro_frames/f01.jpg@/assets/intro_frames/f01.jpg"
  "SHELL:--preload-file ${WEB_DIR}/icons/icon_512.png@/assets/icon_1024.png")
set(LATE_ARGS "")
set(LATE_FILES "")
# The menu cards' small backdrops too, which spare the page a full-size
# decode each (the cards' icons are scaled from the sprites it has anyway,
# and the web shows its own 512 px icon: their copies stay behind).
foreach(item machines music sprites bg_machine.jpg intro_frames/f20.jpg thumbs/index.txt)
  if(EXISTS ${A}/${item})
    list(APPEND LATE_ARGS ${A}/${item}@/assets/${item})
    file(GLOB_RECURSE found ${A}/${item})
    list(APPEND LATE_FILES ${found} ${A}/${item})
  endif()
endforeach()
# The backdrops' copies are stored uncompressed for the desktop's start; the
# page downloads them deflated (the same pixels).
file(GLOB WEB_THUMBS CONFIGURE_DEPENDS ${A}/thumbs/machines/*.png ${A}/thumbs/bg_machine.*.png)
if(WEB_THUMBS)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(PACKED_THUMBS ${CMAKE_CURRENT_BINARY_DIR}/web-thumbs)
  set(PACKED "")
  foreach(f ${WEB_THUMBS})
    get_filename_component(name ${f} NAME)
    file(RELATIVE_PATH rel ${A} ${f})
    list(APPEND PACKED ${PACKED_THUMBS}/${name})
    list(APPEND LATE_ARGS ${PACKED_THUMBS}/${name}@/assets/${rel})
  endforeach()
  add_custom_command(OUTPUT ${PACKED}
    COMMAND ${Python3_EXECUTABLE} ${WEB_DIR}/pack_png.py ${PACKED_THUMBS} ${WEB_THUMBS}
    DEPENDS ${WEB_THUMBS} ${WEB_DIR}/pack_png.py
    COMMENT "Deflating the menu's small backdrops for the web")
  list(APPEND LATE_FILES ${PACKED})
endif()
if(EXISTS ${PROJECT_SOURCE_DIR}/cutscenes/intro_web.ogv)
  list(APPEND LATE_ARGS ${PROJECT_SOURCE_DIR}/cutscenes/intro_web.ogv@/cutscenes/intro.ogv)
  list(APPEND LATE_FILES ${PROJECT_SOURCE_DIR}/cutscenes/intro_web.ogv)
endif()
find_program(FILE_PACKAGER file_packager HINTS ${EMSCRIPTEN_ROOT_PATH}/tools /usr/share/emscripten/tools REQUIRED)
set(LATE_OUT ${CMAKE_CURRENT_BINARY_DIR}/grabbleton_late.data ${CMAKE_CURRENT_BINARY_DIR}/grabbleton_late.js)
add_custom_command(OUTPUT ${LATE_OUT}
  COMMAND ${FILE_PACKAGER} grabbleton_late.data --preload ${LATE_ARGS} --js-output=grabbleton_late.js
  DEPENDS ${LATE_FILES}
  WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
  COMMENT "Packing the web's late data")
add_custom_target(grabbleton_late DEPENDS ${LATE_OUT})
add_dependencies(grabbleton grabbleton_late)
target_link_options(grabbleton PRIVATE ${WEB_LINK_FLAGS})

# Relink when the page or its data change (the preloaded files are not link
# inputs as far as CMake knows).
file(GLOB_RECURSE WEB_DATA_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/assets/* ${PROJECT_SOURCE_DIR}/cutscenes/*)
set_property(TARGET grabbleton APPEND PROPERTY LINK_DEPENDS
  ${WEB_DIR}/shell.html ${WEB_DIR}/pre.js ${WEB_DIR}/library_grabbleton.js ${WEB_DIR}/sw.js
  ${WEB_DIR}/manifest.webmanifest ${WEB_DIR}/offline.cmake ${WEB_DATA_FILES})

# The page's icons and the installable-app files beside it. The service
# worker's file list and version come from the built files themselves
# (web/offline.cmake), so a new build is one new version.
add_custom_command(TARGET grabbleton POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E make_directory $<TARGET_FILE_DIR:grabbleton>/icons
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${WEB_DIR}/icons/icon_32.png ${WEB_DIR}/icons/icon_180.png
          ${WEB_DIR}/icons/icon_192.png ${WEB_DIR}/icons/icon_512.png ${WEB_DIR}/icons/icon_maskable_512.png
          $<TARGET_FILE_DIR:grabbleton>/icons/
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${WEB_DIR}/manifest.webmanifest $<TARGET_FILE_DIR:grabbleton>/
  # The page's own texts (turn-your-device, a failed download) are in the
  # game's font, from the same file.
  COMMAND ${CMAKE_COMMAND} -E make_directory $<TARGET_FILE_DIR:grabbleton>/fonts
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${A}/fonts/LilitaOne-Regular.ttf $<TARGET_FILE_DIR:grabbleton>/fonts/
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${A}/intro_frames $<TARGET_FILE_DIR:grabbleton>/intro_frames
  COMMAND ${CMAKE_COMMAND} -DOUT=$<TARGET_FILE_DIR:grabbleton> -DTEMPLATE=${WEB_DIR}/sw.js
          -P ${WEB_DIR}/offline.cmake)

# A small page that exercises the browser bridge for the browser test.
add_executable(web_bridge_test ${PROJECT_SOURCE_DIR}/tests/web/bridge_test.cpp)
target_link_libraries(web_bridge_test PRIVATE grabbleton_core)
set_target_properties(web_bridge_test PROPERTIES SUFFIX ".html")
target_link_options(web_bridge_test PRIVATE -sMINIFY_HTML=0 -sEXIT_RUNTIME=0 --shell-file ${WEB_DIR}/shell.html)
