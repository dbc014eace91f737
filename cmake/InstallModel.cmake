# Installs the page and text templates beside the executable. A file that is already there is
# left alone: the templates are the user's to change, and an update must not undo that.
set(model_target "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/Model")
file(GLOB_RECURSE model_files RELATIVE "${TALORAN_MODEL_SOURCE}" "${TALORAN_MODEL_SOURCE}/*")
foreach(relative IN LISTS model_files)
  set(target "${model_target}/${relative}")
  if(EXISTS "${target}")
    message(STATUS "Kept: ${target}")
  else()
    get_filename_component(folder "${target}" DIRECTORY)
    file(INSTALL DESTINATION "${folder}" TYPE FILE FILES "${TALORAN_MODEL_SOURCE}/${relative}")
  endif()
endforeach()
