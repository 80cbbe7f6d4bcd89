# The Debian package's own parts (included from packaging/CMakeLists.txt for the
# system-wide form): the distribution's build flags, the desktop files, the icon theme's
# sizes, the documents Debian asks for and the lintian overrides.

# Debian's hardening (fortify, stack protector, relro, bind now, PIE), as dpkg-buildflags
# gives it for a package built with hardening=+all. The flags go to every target of the
# project that builds code, wherever it was declared.
find_program(DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
set(hardening_flags)
foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
            ${DPKG_BUILDFLAGS} --get ${kind}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  set(hardening_${kind} ${flags})
endforeach()
function(viravedad_harden dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      target_compile_options(${target} PRIVATE ${hardening_CPPFLAGS} ${hardening_CXXFLAGS})
      if(NOT type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY)$")
        target_link_options(${target} PRIVATE ${hardening_LDFLAGS})
      endif()
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    viravedad_harden(${subdir})
  endforeach()
endfunction()
viravedad_harden(${PROJECT_SOURCE_DIR})

install(FILES io.github.viravedad.ViraVedad.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES io.github.viravedad.ViraVedad.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Justified lintian findings, each with its reason.
install(FILES lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME viravedad)

# The icon theme: every size drawn by tools/make-icon.py, the largest being the program's
# own icon.
install(DIRECTORY icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${PROJECT_SOURCE_DIR}/resources/viravedad-icon.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps RENAME viravedad.png)

# The changelog (a native package's changelog.gz) and the manual page, compressed without
# a name or time stamp so that the same sources give the same package.
set(documents)
foreach(document changelog viravedad.1)
  set(compressed ${CMAKE_CURRENT_BINARY_DIR}/${document}.gz)
  add_custom_command(OUTPUT ${compressed}
    COMMAND gzip -9nc ${CMAKE_CURRENT_SOURCE_DIR}/${document} > ${compressed}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${document})
  list(APPEND documents ${compressed})
endforeach()
add_custom_target(viravedad-documents ALL DEPENDS ${documents})
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/viravedad.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The compiler's version notes, which Debian's own packaging strips with the symbols: from
# the program and from the modules it loads.
foreach(binary ${CMAKE_INSTALL_BINDIR}/viravedad
               ${VIRAVEDAD_INSTALL_MODULEDIR}/libviravedad_speech.so
               ${VIRAVEDAD_INSTALL_MODULEDIR}/libviravedad_print.so)
  install(CODE "
    execute_process(COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment --remove-section=.note
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${binary}\"
      COMMAND_ERROR_IS_FATAL ANY)
  ")
endforeach()
