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
  "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/assets@/assets"
)
# The folder of cutscene videos may still be empty; preload it only when it holds files.
file(GLOB CUTSCENE_FILES ${PROJECT_SOURCE_DIR}/cutscenes/*)
if(CUTSCENE_FILES)
  list(APPEND WEB_LINK_FLAGS "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/cutscenes@/cutscenes")
endif()
target_link_options(grabbleton PRIVATE ${WEB_LINK_FLAGS})

# Relink when the page or its data change (the preloaded files are not link
# inputs as far as CMake knows).
file(GLOB_RECURSE WEB_DATA_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/assets/* ${PROJECT_SOURCE_DIR}/cutscenes/*)
set_property(TARGET grabbleton APPEND PROPERTY LINK_DEPENDS
  ${WEB_DIR}/shell.html ${WEB_DIR}/pre.js ${WEB_DIR}/library_grabbleton.js ${WEB_DATA_FILES})

# The page's icon beside it.
if(EXISTS ${PROJECT_SOURCE_DIR}/assets/icon_1024.png)
  add_custom_command(TARGET grabbleton POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PROJECT_SOURCE_DIR}/assets/icon_1024.png
            $<TARGET_FILE_DIR:grabbleton>/icon.png)
endif()

# A small page that exercises the browser bridge for the browser test.
add_executable(web_bridge_test ${PROJECT_SOURCE_DIR}/tests/web/bridge_test.cpp)
target_link_libraries(web_bridge_test PRIVATE grabbleton_core)
set_target_properties(web_bridge_test PROPERTIES SUFFIX ".html")
target_link_options(web_bridge_test PRIVATE -sMINIFY_HTML=0 -sEXIT_RUNTIME=0 --shell-file ${WEB_DIR}/shell.html)
