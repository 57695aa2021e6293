# Runs the built program with --help, --version and an unknown option, with no
# display in its environment: each must answer at once, on the right stream,
# with the right exit status, and open no window.
#
#   cmake -DPROGRAM=tovira-qr -DVERSION=1.2.3 [-DRUNNER="wine-run.sh|PREFIX"] -P program_options_run.cmake
#
# RUNNER (an emulator, its arguments separated by |) runs the Windows build.
cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" runner "${RUNNER}")
string(REPLACE "." "\\." version_pattern "${VERSION}")
set(failures "")

# run_case(ARG STATUS STDOUT_REGEX STDERR_REGEX)
function(run_case arg want_status want_out want_err)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY ${runner} ${PROGRAM} ${arg}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
  # Windows writes its text-mode lines with CR LF.
  string(REPLACE "\r" "" out "${out}")
  string(REPLACE "\r" "" err "${err}")
  set(problems "")
  string(REPLACE "\n" "\\n" want_out_shown "${want_out}")
  string(REPLACE "\n" "\\n" want_err_shown "${want_err}")
  if(NOT status STREQUAL want_status)
    string(APPEND problems "  exit status '${status}', wanted ${want_status}\n")
  endif()
  if(NOT out MATCHES "${want_out}")
    string(APPEND problems "  standard output does not match ${want_out_shown}\n")
  endif()
  if(NOT err MATCHES "${want_err}")
    string(APPEND problems "  standard error does not match ${want_err_shown}\n")
  endif()
  if(problems)
    set(failures "${failures}${PROGRAM} ${arg}:\n${problems}  stdout: [${out}]\n  stderr: [${err}]\n" PARENT_SCOPE)
  endif()
endfunction()

run_case(--version 0 "^Tovira QR ${version_pattern}\n$" "^$")
run_case(--help 0 "^usage: tovira-qr .*\n  -h, --help [^\n]*\n  --version [^\n]*\n$" "^$")
run_case(--x 2 "^$" "^tovira-qr: unknown option '--x'; try 'tovira-qr --help'\n$")

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
message(STATUS "--help, --version and an unknown option answer without a display")
