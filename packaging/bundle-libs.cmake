# Install-time step of the portable archive: copies into lib/ the shared libraries that the
# program, its Qt plugins and any module of its own need and that a plain Debian 12 or
# Ubuntu desktop without development packages does not have, and into licenses/ the licence
# of each. Set before including:
#   VIRAVEDAD_BUNDLE_EXECUTABLES, VIRAVEDAD_BUNDLE_MODULES (libraries opened by name),
#   VIRAVEDAD_BUNDLE_PLUGINS (the Qt plugins installed, where they were taken from),
#   VIRAVEDAD_BUNDLE_DATA (other files taken from Debian packages, for their licence),
#   VIRAVEDAD_COMPILED_IN_PACKAGES (Debian packages of the libraries compiled in).
# Every shared object already installed into the folder (the Qt plugins, modules the
# project loads at first use) is read for its libraries too.
#
# Bundled: Qt (with its Wayland client) and the libraries only Qt pulls in (ICU,
# double-conversion, PCRE2-16, md4c, libb2 with its libgomp, libproxy), the xcb utility
# libraries and xkbcommon that the xcb platform plugin needs, SQLite, libssl and libcrypto
# (downloads over https), libspeechd (the client of speech-dispatcher, for reading aloud).
# Left to the system: the C and C++ runtimes, X11/xcb core, the Wayland client libraries
# (libwayland-client, -cursor, -egl), OpenGL/EGL, fontconfig, freetype, harfbuzz, GLib,
# D-Bus, zlib, zstd, Kerberos, systemd, and libcups (the client of the system's print
# service): every desktop has them, and several must match the running system (graphics
# drivers, the display server, the print service, glibc).

set(install_root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(bundle_dir "${install_root}/lib")
set(licence_dir "${install_root}/licenses")
file(GLOB_RECURSE installed_objects LIST_DIRECTORIES false "${install_root}/*.so"
     "${install_root}/*.so.*")
file(GLOB_RECURSE already_bundled LIST_DIRECTORIES false "${bundle_dir}/*")
if(already_bundled)
  list(REMOVE_ITEM installed_objects ${already_bundled})
endif()
file(GET_RUNTIME_DEPENDENCIES
  EXECUTABLES ${VIRAVEDAD_BUNDLE_EXECUTABLES}
  MODULES ${VIRAVEDAD_BUNDLE_MODULES} ${installed_objects}
  RESOLVED_DEPENDENCIES_VAR resolved
  UNRESOLVED_DEPENDENCIES_VAR unresolved
  PRE_INCLUDE_REGEXES
    "^libQt6" "^libicu" "^libdouble-conversion\\." "^libpcre2-16\\." "^libmd4c\\."
    "^libb2\\." "^libgomp\\." "^libproxy\\." "^libpxbackend"
    "^libxcb-(icccm|image|keysyms|render-util|util|cursor|xkb|xinput|xinerama)\\."
    "^libxkbcommon"
    "^libsqlite3\\." "^libssl\\." "^libcrypto\\." "^libspeechd\\."
  PRE_EXCLUDE_REGEXES ".*")
if(unresolved)
  message(FATAL_ERROR "Libraries to bundle not found: ${unresolved}")
endif()
# The installed copies are the ones shipped; their licences are those of the files they
# were copied from, which is what the Debian database knows.
set(bundled)
foreach(library IN LISTS resolved VIRAVEDAD_BUNDLE_MODULES)
  if(library MATCHES "^${install_root}/")
    continue()  # found beside a module of the project's own: already in the folder
  endif()
  file(INSTALL ${library} DESTINATION ${bundle_dir} FOLLOW_SYMLINK_CHAIN)
  list(APPEND bundled ${library})
endforeach()
# Qt's OpenSSL backend opens libssl and libcrypto by their names without a version
# (libssl.so), which on the system only the development packages provide: without these
# links it would take those, or fail on a system without them.
foreach(library IN LISTS VIRAVEDAD_BUNDLE_MODULES)
  get_filename_component(name ${library} NAME)
  string(REGEX REPLACE "\\.so\\..*$" ".so" unversioned ${name})
  if(NOT unversioned STREQUAL name)
    file(CREATE_LINK ${name} ${bundle_dir}/${unversioned} SYMBOLIC)
  endif()
endforeach()
list(APPEND bundled ${VIRAVEDAD_BUNDLE_PLUGINS} ${VIRAVEDAD_BUNDLE_DATA})

# The Debian package that installed this very file: asked by its exact path (resolved, and
# as the package lists it where /lib is a link to /usr/lib), never by its name alone, which
# other packages' files share (Qt 5's, a -dev package's link).
function(debian_package_of file out)
  file(REAL_PATH ${file} real)
  set(candidates ${real})
  if(real MATCHES "^/usr(/lib.*)$")
    list(APPEND candidates ${CMAKE_MATCH_1})
  endif()
  foreach(candidate IN LISTS candidates)
    execute_process(COMMAND dpkg-query -S ${candidate} OUTPUT_VARIABLE owners
                    RESULT_VARIABLE status ERROR_QUIET)
    if(status EQUAL 0)
      string(REPLACE "\n" ";" lines "${owners}")
      foreach(line IN LISTS lines)
        # "package[:arch][, package...]: /path", exactly this path.
        if(line MATCHES "^(.+): (/.*)$" AND CMAKE_MATCH_2 STREQUAL candidate)
          string(REGEX REPLACE ",.*" "" package "${CMAKE_MATCH_1}")
          string(REGEX REPLACE ":.*" "" package "${package}")
          set(${out} ${package} PARENT_SCOPE)
          return()
        endif()
      endforeach()
    endif()
  endforeach()
  message(FATAL_ERROR "No Debian package owns ${real}: its licence cannot be shipped")
endfunction()
set(packages ${VIRAVEDAD_COMPILED_IN_PACKAGES})
set(package_files)
foreach(file IN LISTS bundled)
  debian_package_of(${file} package)
  list(APPEND packages ${package})
  get_filename_component(name ${file} NAME)
  string(MAKE_C_IDENTIFIER ${package} key)
  list(APPEND files_${key} ${name})
endforeach()
list(REMOVE_DUPLICATES packages)
list(SORT packages)

set(sources "")
set(common_licences)
foreach(package IN LISTS packages)
  set(copyright /usr/share/doc/${package}/copyright)
  if(NOT EXISTS ${copyright})
    message(FATAL_ERROR "${copyright} missing: the licence of ${package} cannot be shipped")
  endif()
  file(INSTALL ${copyright} DESTINATION ${licence_dir} RENAME ${package}.txt
       FOLLOW_SYMLINK_CHAIN)
  file(READ ${copyright} text)
  string(REGEX MATCHALL "/usr/share/common-licenses/[A-Za-z0-9.+_-]*[A-Za-z0-9+_-]" named
         "${text}")
  list(APPEND common_licences ${named})
  execute_process(
    COMMAND dpkg-query -W
            "-f=${package} \${Version}, source \${source:Package} \${source:Version}"
            ${package}
    OUTPUT_VARIABLE described COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCH "source ([^ ]+) ([^ ]+)$" _ "${described}")
  string(MAKE_C_IDENTIFIER ${package} key)
  if(files_${key})
    string(REPLACE ";" ", " names "${files_${key}}")
  else()
    set(names "compiled into viravedad")
  endif()
  string(APPEND sources "${described}\n  ${names}\n"
         "  https://snapshot.debian.org/package/${CMAKE_MATCH_1}/${CMAKE_MATCH_2}/\n")
endforeach()

# The full texts that the copyright files name by their place on a Debian system.
list(REMOVE_DUPLICATES common_licences)
foreach(licence IN LISTS common_licences)
  if(EXISTS ${licence})
    file(INSTALL ${licence} DESTINATION ${licence_dir}/common-licenses FOLLOW_SYMLINK_CHAIN)
  endif()
endforeach()

file(WRITE ${licence_dir}/README.txt
"Licences of Vira Vedad and of everything this folder carries

viravedad.txt        Vira Vedad itself (MIT)
literata-font.txt    the reading font, Literata (SIL Open Font License 1.1)
editions.txt         the shipped editions: public domain texts, and the name \"World
                     English Bible\", a trademark
<package>.txt        the Debian copyright file of each library in lib/ and plugins/, of
                     Qt's translations in translations/, and of the libraries compiled
                     into the program (SQLiteCpp, nlohmann::json)
common-licenses/     the full texts those files name as /usr/share/common-licenses/...

Qt is used under the GNU Lesser General Public License version 3
(common-licenses/LGPL-3, which adds to common-licenses/GPL-3). The Qt libraries and
plugins in lib/ and plugins/ are Debian 12's builds, unmodified, and may be replaced by
other builds of the same Qt version: qt.conf points the program at these folders. Their
complete source, with the rest listed below, is at the addresses given (the Debian
source package of each, the exact version built), and Qt's own at
https://download.qt.io/archive/qt/.

Each package carried, its version and its source:

${sources}")
