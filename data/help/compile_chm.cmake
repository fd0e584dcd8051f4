# Compiles one help project with chmcmd and places the result beside the
# program. Run with cmake -P and these variables:
#   CHMCMD   the chmcmd program
#   PROJECT  the .hhp project file (its topics lie beside it)
#   WORKDIR  an empty folder of the build tree where chmcmd writes its output
#   OUTPUT   the name of the compiled file, as the project names it
#   DEST     the full path where the compiled file goes
foreach(var CHMCMD PROJECT WORKDIR OUTPUT DEST)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "compile_chm.cmake: ${var} is not set")
  endif()
endforeach()

# chmcmd writes into its working folder; a stale file there must not pass for
# a new one.
file(MAKE_DIRECTORY "${WORKDIR}")
file(REMOVE "${WORKDIR}/${OUTPUT}")

execute_process(
  COMMAND "${CHMCMD}" --verbosity 1 "${PROJECT}"
  WORKING_DIRECTORY "${WORKDIR}"
  RESULT_VARIABLE result
  OUTPUT_VARIABLE out
  ERROR_VARIABLE out)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "chmcmd failed on ${PROJECT} (exit ${result}):\n${out}")
endif()
if(NOT EXISTS "${WORKDIR}/${OUTPUT}")
  message(FATAL_ERROR "chmcmd exited 0 on ${PROJECT} but wrote no ${OUTPUT}:\n${out}")
endif()
file(SIZE "${WORKDIR}/${OUTPUT}" size)
if(size EQUAL 0)
  message(FATAL_ERROR "chmcmd wrote an empty ${OUTPUT} from ${PROJECT}")
endif()

get_filename_component(dest_dir "${DEST}" DIRECTORY)
file(MAKE_DIRECTORY "${dest_dir}")
file(COPY_FILE "${WORKDIR}/${OUTPUT}" "${DEST}")
