# Writes service_worker.js into the page folder after a build: the files to
# keep, and a version from their content, so that any change is a new one.
#   cmake -DFOLDER=... -DTEMPLATE=... -DFILES="a;b;c" -P write_service_worker.cmake
set(ASTRION_PAGE_HASHES "")
set(ASTRION_PAGE_FILES "")
foreach(name IN LISTS FILES)
  if(NOT name STREQUAL "./")
    file(SHA256 ${FOLDER}/${name} hash)
    string(APPEND ASTRION_PAGE_HASHES "${hash}")
  endif()
  if(ASTRION_PAGE_FILES)
    string(APPEND ASTRION_PAGE_FILES ", ")
  endif()
  string(APPEND ASTRION_PAGE_FILES "'${name}'")
endforeach()
string(SHA256 ASTRION_PAGE_VERSION "${ASTRION_PAGE_HASHES}")
string(SUBSTRING "${ASTRION_PAGE_VERSION}" 0 16 ASTRION_PAGE_VERSION)
configure_file(${TEMPLATE} ${FOLDER}/service_worker.js @ONLY)
