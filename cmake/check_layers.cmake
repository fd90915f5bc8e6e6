# Fails the build when a file reaches past its layer: SDL outside platform/
# (the include paths already keep <SDL.h> out of reach; this also catches
# <SDL2/SDL.h>, which the compiler's own search path would find), engine/
# reaching up into any other layer, ui/ into the game or the backends, and
# scripts/ into the backends.
# Run as: cmake -DROOT=<source dir> -P check_layers.cmake
set(sdl "^[ \t]*#[ \t]*include[ \t]*[<\"](SDL2?/|SDL[_.])")
set(rule_engine "${sdl}|^[ \t]*#[ \t]*include[ \t]*\"(ui|scripts|platform)/")
set(rule_ui "${sdl}|^[ \t]*#[ \t]*include[ \t]*\"(scripts|platform)/")
set(rule_scripts "${sdl}|^[ \t]*#[ \t]*include[ \t]*\"platform/")
set(bad "")
foreach(layer engine ui scripts)
  file(GLOB_RECURSE files ${ROOT}/${layer}/*.h ${ROOT}/${layer}/*.cpp)
  foreach(f ${files})
    file(STRINGS ${f} hits REGEX "${rule_${layer}}")
    if(hits)
      file(RELATIVE_PATH rel ${ROOT} ${f})
      list(APPEND bad "${rel}: ${hits}")
    endif()
  endforeach()
endforeach()
if(bad)
  list(JOIN bad "\n  " lines)
  message(FATAL_ERROR "an include past its layer (engine <- ui <- scripts; SDL only in platform/):\n  ${lines}")
endif()
