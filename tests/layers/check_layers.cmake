# Fails when a source file includes a header of a layer it must not see: the layers point down only
# (system <- engine <- files <- batch <- ui, cli; app over ui), and two front ends never see each
# other. Reads every #include of the project's own headers under each layer's folder.
#   cmake -DSOURCE_DIR=<tree> -P check_layers.cmake
# "tersanova/" is the generated version record.
cmake_minimum_required(VERSION 3.25)

set(allowed_system    system)
set(allowed_engine    engine system)
set(allowed_files     files engine system)
set(allowed_batch     batch files engine system)
set(allowed_ui        ui batch files engine system resources tersanova)
set(allowed_cli       cli batch files engine system tersanova)
set(allowed_app       app ui batch files engine system resources tersanova)
set(allowed_resources resources)
set(allowed_bench     bench ui batch files engine system)
set(allowed_fuzz      fuzz engine system)
set(layers system engine files batch ui cli app resources bench fuzz)
set(project_roots ${layers} tersanova tests)

if(NOT IS_DIRECTORY "${SOURCE_DIR}")
  message(FATAL_ERROR "no source folder: '${SOURCE_DIR}'")
endif()
set(faults "")
set(checked 0)
foreach(layer IN LISTS layers)
  file(GLOB_RECURSE sources "${SOURCE_DIR}/${layer}/*.h" "${SOURCE_DIR}/${layer}/*.cpp"
                            "${SOURCE_DIR}/${layer}/*.inc")
  foreach(source IN LISTS sources)
    math(EXPR checked "${checked} + 1")
    file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*)[\">].*$" "\\1" header "${line}")
      file(RELATIVE_PATH shown "${SOURCE_DIR}" "${source}")
      if(header MATCHES "(^|/)\\.\\.(/|$)")
        list(APPEND faults "${shown}: ${header} (a path out of its folder)")
        continue()
      endif()
      string(REGEX MATCH "^[^/]+" root "${header}")
      if(NOT header MATCHES "/" OR NOT root IN_LIST project_roots)
        continue()  # a system or generated header, or one beside the source
      endif()
      if(NOT root IN_LIST allowed_${layer})
        list(APPEND faults "${shown}: ${header} (${layer} must not see ${root})")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "includes against the layers:\n  ${text}")
endif()
message(STATUS "${checked} files keep to their layers")
