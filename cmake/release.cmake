# What a release carries besides the program: the version of project(), the
# copyright line of LICENSE and the date of CHANGELOG.md's newest entry, put
# into the program's version text and the man page at configure time. The
# date comes from the changelog, not the clock, so a build is reproducible.
#
# Sets DBDEL_GENERATED_DIR (holds dbdel_version.h) and DBDEL_MAN_PAGE (the
# man page with its version and date filled in).
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE
                                                               ${PROJECT_SOURCE_DIR}/CHANGELOG.md)

file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE DBDEL_COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1)
if(NOT DBDEL_COPYRIGHT)
  message(FATAL_ERROR "LICENSE has no line that begins with 'Copyright '")
endif()

# The newest entry is the first "## [x.y.z] - YYYY-MM-DD" heading.
file(STRINGS ${PROJECT_SOURCE_DIR}/CHANGELOG.md newest REGEX "^## \\[[0-9]+\\.[0-9]+\\.[0-9]+\\] - [0-9-]+$"
     LIMIT_COUNT 1)
if(NOT newest MATCHES "^## \\[([0-9.]+)\\] - ([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])$")
  message(FATAL_ERROR "CHANGELOG.md has no '## [x.y.z] - YYYY-MM-DD' entry")
endif()
set(DBDEL_RELEASE_DATE ${CMAKE_MATCH_2})
if(NOT CMAKE_MATCH_1 VERSION_EQUAL PROJECT_VERSION)
  message(WARNING "CHANGELOG.md's newest entry is ${CMAKE_MATCH_1}, the project is ${PROJECT_VERSION}")
endif()

set(DBDEL_GENERATED_DIR ${PROJECT_BINARY_DIR}/generated)
configure_file(${PROJECT_SOURCE_DIR}/cmake/dbdel_version.h.in ${DBDEL_GENERATED_DIR}/dbdel_version.h @ONLY)
set(DBDEL_MAN_PAGE ${PROJECT_BINARY_DIR}/man/dbdel.1)
configure_file(${PROJECT_SOURCE_DIR}/man/dbdel.1.in ${DBDEL_MAN_PAGE} @ONLY)
