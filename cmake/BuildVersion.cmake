# The version the program shows, writes into its files and reports: the release (the project's
# version), then "+g" and the first twelve digits of the revision the build was configured
# from when the sources are a git checkout; the release alone otherwise (a source tarball).
# Read once at configure time: a build does not reconfigure for a new commit.
set(MW_VERSION "${PROJECT_VERSION}")
find_package(Git QUIET)
if(GIT_FOUND AND EXISTS "${PROJECT_SOURCE_DIR}/.git")
  execute_process(COMMAND "${GIT_EXECUTABLE}" rev-parse --verify --quiet HEAD
                  WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
                  OUTPUT_VARIABLE MW_REVISION OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE MW_REVISION_RESULT ERROR_QUIET)
  if(MW_REVISION_RESULT EQUAL 0 AND MW_REVISION MATCHES "^[0-9a-f]+$")
    string(SUBSTRING "${MW_REVISION}" 0 12 MW_REVISION)
    string(APPEND MW_VERSION "+g${MW_REVISION}")
  endif()
endif()
message(STATUS "Marlowen version: ${MW_VERSION}")
# Rewritten only when the text changes, so that only its includers compile again.
configure_file("${CMAKE_CURRENT_LIST_DIR}/BuildVersion.h.in" "${PROJECT_BINARY_DIR}/generated/BuildVersion.h" @ONLY)
