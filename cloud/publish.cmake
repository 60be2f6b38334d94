# Assembles the cloud's published content folder (run with cmake -P):
#   SITE   cloud/site: the game page and publish.json
#   PAGES  static/pages: the built classroom pages, published as the cloud's
#          newer edition (marked with a meta element so a test can tell the
#          cloud copy from the built-in one)
#   ASSETS static/assets: the images
#   OUT    the content folder
# Files are rewritten only when they change, and files whose source is gone
# are removed, so the folder always mirrors the sources.
cmake_minimum_required(VERSION 3.25)
foreach(var SITE PAGES ASSETS OUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "publish.cmake needs -D${var}=...")
  endif()
endforeach()

set(kEdition "<meta name=\"corvane-edition\" content=\"cloud\">")

include("${CMAKE_CURRENT_LIST_DIR}/../cmake/WriteIfChanged.cmake")

function(prune dir keep)
  file(GLOB existing LIST_DIRECTORIES false "${dir}/*")
  foreach(f IN LISTS existing)
    get_filename_component(name "${f}" NAME)
    if(NOT name IN_LIST keep)
      file(REMOVE "${f}")
    endif()
  endforeach()
endfunction()

file(MAKE_DIRECTORY "${OUT}" "${OUT}/pages" "${OUT}/assets")

file(GLOB site_files LIST_DIRECTORIES false RELATIVE "${SITE}" "${SITE}/*")
foreach(name IN LISTS site_files)
  file(COPY_FILE "${SITE}/${name}" "${OUT}/${name}" ONLY_IF_DIFFERENT)
endforeach()

file(GLOB page_files LIST_DIRECTORIES false RELATIVE "${PAGES}" "${PAGES}/*.html")
foreach(name IN LISTS page_files)
  file(READ "${PAGES}/${name}" html)
  string(FIND "${html}" "<head>" at)
  if(at GREATER_EQUAL 0)
    math(EXPR at "${at} + 6")
    string(SUBSTRING "${html}" 0 ${at} head)
    string(SUBSTRING "${html}" ${at} -1 rest)
    set(html "${head}${kEdition}${rest}")
  else()
    set(html "${kEdition}${html}")
  endif()
  corvane_write_if_changed("${OUT}/pages/${name}" "${html}")
endforeach()
prune("${OUT}/pages" "${page_files}")

file(GLOB asset_files LIST_DIRECTORIES false RELATIVE "${ASSETS}" "${ASSETS}/*")
foreach(name IN LISTS asset_files)
  file(COPY_FILE "${ASSETS}/${name}" "${OUT}/assets/${name}" ONLY_IF_DIFFERENT)
endforeach()
prune("${OUT}/assets" "${asset_files}")
