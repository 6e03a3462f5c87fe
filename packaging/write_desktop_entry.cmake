# Run by `cmake --install`: writes the desktop entry with the path of the program as it is
# installed, which the prefix given to the install decides, not the one configured.
# VELNOR_DESKTOP_ENTRY_TEMPLATE, VELNOR_DESKTOP_ENTRY and VELNOR_BINDIR come from the
# install step before this one.
if(IS_ABSOLUTE "${VELNOR_BINDIR}")
  set(program "${VELNOR_BINDIR}/velnor")
else()
  set(program "${CMAKE_INSTALL_PREFIX}/${VELNOR_BINDIR}/velnor")
endif()
if(program MATCHES "[\r\n]")
  message(FATAL_ERROR "cannot write a desktop entry for ${program}: its path holds a line break")
endif()

# Quoted as the autostart entry quotes its program: double quotes around a path with a
# reserved character, with ", `, $ and \ escaped inside them; "%" doubled everywhere. Exec
# is a string value too, whose own escaping doubles each backslash once more.
set(exec "${program}")
if(exec MATCHES "[ \t\"'\\\\><~|&;$*?#()`]")
  string(REPLACE "\\" "\\\\" exec "${exec}")
  string(REPLACE "\"" "\\\"" exec "${exec}")
  string(REPLACE "`" "\\`" exec "${exec}")
  string(REPLACE "$" "\\$" exec "${exec}")
  set(exec "\"${exec}\"")
endif()
string(REPLACE "%" "%%" exec "${exec}")
string(REPLACE "\\" "\\\\" VELNOR_EXEC "${exec}")
configure_file("${VELNOR_DESKTOP_ENTRY_TEMPLATE}" "${VELNOR_DESKTOP_ENTRY}" @ONLY)
