# The spelling dictionaries: every hunspell dictionary on the build machine (a .dic with its
# .aff, as Debian's hunspell-* packages install them), converted to the engine's .bdic form and
# named as the engine names a language ("en_US.dic" becomes "en-US.bdic"); a dictionary that is a
# link to another one there (Debian's de_BE and de_LU are de_DE) is left out, since Settings would
# offer the same words under three names. The build puts them in
# qtwebengine_dictionaries/ beside the program, where the engine looks first; an install puts
# them under the data folder, which the installed program hands to the engine.
set(VELNOR_HUNSPELL_DIR /usr/share/hunspell CACHE PATH "Folder of the hunspell dictionaries to convert")
find_program(VELNOR_CONVERT_DICT qwebengine_convert_dict
             HINTS ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_LIBEXECS} /usr/lib/qt6/libexec)
# Relative to the installed program's folder; the program finds the dictionaries from there, so a
# prefix given only at install time (cmake --install --prefix) still works.
set(VELNOR_DICTIONARIES_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/velnor/qtwebengine_dictionaries)
file(RELATIVE_PATH VELNOR_DICTIONARIES_FROM_BINDIR /prefix/${CMAKE_INSTALL_BINDIR}
     /prefix/${VELNOR_DICTIONARIES_INSTALL_DIR})

function(velnor_spelling_dictionaries program)
  file(GLOB hunspell_files CONFIGURE_DEPENDS ${VELNOR_HUNSPELL_DIR}/*.dic)
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/qtwebengine_dictionaries)
  set(outputs)
  if(NOT VELNOR_CONVERT_DICT)
    message(WARNING "qwebengine_convert_dict not found (package qt6-webengine-dev-tools): "
            "the program is built without spelling dictionaries")
  else()
    foreach(dic IN LISTS hunspell_files)
      get_filename_component(name ${dic} NAME_WE)
      get_filename_component(dir ${dic} DIRECTORY)
      file(REAL_PATH ${dic} real_dic)
      if(NOT EXISTS ${dir}/${name}.aff OR (NOT real_dic STREQUAL dic AND real_dic IN_LIST hunspell_files))
        continue()
      endif()
      string(REPLACE "_" "-" language ${name})
      set(output ${folder}/${language}.bdic)
      add_custom_command(OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
        COMMAND ${VELNOR_CONVERT_DICT} ${dic} ${output} > /dev/null
        DEPENDS ${dic} ${dir}/${name}.aff
        COMMENT "Converting the spelling dictionary ${language}"
        VERBATIM)
      list(APPEND outputs ${output})
    endforeach()
  endif()
  list(LENGTH outputs count)
  message(STATUS "Velnor spelling dictionaries: ${count} from ${VELNOR_HUNSPELL_DIR}")
  add_custom_target(${program}_dictionaries ALL DEPENDS ${outputs})
  add_dependencies(${program} ${program}_dictionaries)
  if(outputs)
    install(FILES ${outputs} DESTINATION ${VELNOR_DICTIONARIES_INSTALL_DIR})
  endif()
endfunction()
