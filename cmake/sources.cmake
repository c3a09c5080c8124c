# lm_glob_library(name DIRS d1 d2 [EXCLUDE regex] [INCLUDE regex])
# A static library of every .cpp in the folders; an interface library while they hold none,
# so a subsystem can be linked before its first file lands.
function(lm_glob_library name)
  cmake_parse_arguments(L "" "EXCLUDE;INCLUDE" "DIRS" ${ARGN})
  set(srcs)
  foreach(d ${L_DIRS})
    file(GLOB found CONFIGURE_DEPENDS ${d}/*.cpp ${d}/*.c)
    list(APPEND srcs ${found})
  endforeach()
  if(L_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${L_EXCLUDE}")
  endif()
  if(L_INCLUDE)
    list(FILTER srcs INCLUDE REGEX "${L_INCLUDE}")
  endif()
  if(srcs)
    add_library(${name} STATIC ${srcs})
    set(scope PUBLIC)
  else()
    add_library(${name} INTERFACE)
    set(scope INTERFACE)
  endif()
  set(LM_SCOPE ${scope} PARENT_SCOPE)
endfunction()

# lm_public_headers(target scope folder spelling)
# Makes the headers of `folder` includable by the target and its users as "spelling/X.h", and
# nothing beside them: the build tree gets a folder that holds one link, spelling -> folder,
# and that folder is the target's include path. A layer thereby exposes only its own headers,
# so an include across an edge the layers do not have fails to compile.
function(lm_public_headers target scope folder spelling)
  set(root ${CMAKE_BINARY_DIR}/public/${target})
  get_filename_component(parent ${root}/${spelling} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${folder} ${root}/${spelling} SYMBOLIC)
  target_include_directories(${target} ${scope} ${root})
endfunction()
