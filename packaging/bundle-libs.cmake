# Install-time step of the portable archive: copies into lib/ the shared libraries that the
# program, its tools and its Qt plugins need and that a plain Debian 12 or Ubuntu desktop
# without development packages does not have. Set before including:
#   VIRAVEDAD_BUNDLE_EXECUTABLES, VIRAVEDAD_BUNDLE_MODULES (plugins, dlopen'd libraries).
#
# Bundled: Qt and the libraries only Qt pulls in (ICU, double-conversion, PCRE2-16, md4c,
# libb2 with its libgomp, libproxy), the xcb utility libraries and xkbcommon that the xcb
# platform plugin needs, SQLite, libcrypto, and SWORD with CLucene for the edition builder.
# Left to the system: the C and C++ runtimes, X11/xcb core, OpenGL/EGL, fontconfig,
# freetype, harfbuzz, GLib, D-Bus, zlib, zstd, Kerberos, systemd: every desktop has them,
# and several must match the running system (graphics drivers, the X server, glibc).

set(bundle_dir "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/lib")
file(GET_RUNTIME_DEPENDENCIES
  EXECUTABLES ${VIRAVEDAD_BUNDLE_EXECUTABLES}
  MODULES ${VIRAVEDAD_BUNDLE_MODULES}
  RESOLVED_DEPENDENCIES_VAR resolved
  UNRESOLVED_DEPENDENCIES_VAR unresolved
  PRE_INCLUDE_REGEXES
    "^libQt6" "^libicu" "^libdouble-conversion\\." "^libpcre2-16\\." "^libmd4c\\."
    "^libb2\\." "^libgomp\\." "^libproxy\\." "^libpxbackend"
    "^libxcb-(icccm|image|keysyms|render-util|util|cursor|xkb|xinput|xinerama)\\."
    "^libxkbcommon"
    "^libsqlite3\\." "^libSQLiteCpp" "^libcrypto\\." "^libsword" "^libclucene"
  PRE_EXCLUDE_REGEXES ".*")
if(unresolved)
  message(FATAL_ERROR "Libraries to bundle not found: ${unresolved}")
endif()
foreach(library IN LISTS resolved VIRAVEDAD_BUNDLE_MODULES)
  if(library MATCHES "/lib[^/]*\\.so[^/]*$" AND NOT library MATCHES "/plugins/")
    file(INSTALL ${library} DESTINATION ${bundle_dir} FOLLOW_SYMLINK_CHAIN)
  endif()
endforeach()
