# Writes the service worker of one web build: the list of its files and a
# version that is the digest of all of them, so any change is a new version.
#   cmake -DOUT=<build folder> -DTEMPLATE=<sw.js> -P offline.cmake
cmake_minimum_required(VERSION 3.16)
set(NAMES grabbleton.html grabbleton.js grabbleton.wasm grabbleton.data grabbleton_late.js grabbleton_late.data
    manifest.webmanifest fonts/LilitaOne-Regular.ttf
    icons/icon_32.png icons/icon_180.png icons/icon_192.png icons/icon_512.png icons/icon_maskable_512.png)
set(DIGESTS "")
set(LIST "")
foreach(name ${NAMES})
  if(NOT EXISTS ${OUT}/${name})
    message(FATAL_ERROR "offline.cmake: ${OUT}/${name} is missing")
  endif()
  file(SHA256 ${OUT}/${name} d)
  string(APPEND DIGESTS "${name} ${d}\n")
  list(APPEND LIST "\"${name}\"")
endforeach()
string(SHA256 VERSION "${DIGESTS}")
string(SUBSTRING ${VERSION} 0 16 VERSION)
list(JOIN LIST ", " FILES)
set(FILES "[${FILES}]")
file(READ ${TEMPLATE} SW)
string(REPLACE "__VERSION__" "${VERSION}" SW "${SW}")
string(REPLACE "__FILES__" "${FILES}" SW "${SW}")
file(WRITE ${OUT}/sw.js.tmp "${SW}")
file(RENAME ${OUT}/sw.js.tmp ${OUT}/sw.js)
