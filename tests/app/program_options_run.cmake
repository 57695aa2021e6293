# Runs the built program with --help, --version, an unknown option and the
# link command on a record file, with no display in its environment: each
# must answer at once, on the right stream, with the right exit status, and
# open no window.
#
#   cmake -DPROGRAM=tovira-qr -DVERSION=1.2.3 [-DRUNNER="wine-run.sh|PREFIX"] -P program_options_run.cmake
#
# RUNNER (an emulator, its arguments separated by |) runs the Windows build.
cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" runner "${RUNNER}")
string(REPLACE "." "\\." version_pattern "${VERSION}")
set(failures "")

# run_case("ARG[ ARG...]" STATUS STDOUT_REGEX STDERR_REGEX)
function(run_case args want_status want_out want_err)
  separate_arguments(arg UNIX_COMMAND "${args}")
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
    set(failures "${failures}${PROGRAM} ${args}:\n${problems}  stdout: [${out}]\n  stderr: [${err}]\n" PARENT_SCOPE)
  endif()
endfunction()

run_case(--version 0 "^Tovira QR ${version_pattern}\n$" "^$")
run_case(--help 0 "^usage: tovira-qr .*\n  --help [^\n]*\n  --version [^\n]*\n.*\nexit status:\n.*  130 [^\n]*\n" "^$")
run_case(--x 2 "^$" "^tovira-qr: unknown option '--x'; try 'tovira-qr --help'\n$")

# A record of the smallest kind, in the folder the test runs in; its link is
# dated today, so only the date's shape is fixed here (the exact link is
# tested in tests/cli with the date given).
file(WRITE program-options-record.txt "tovira-qr-record 1\n")
foreach(key first_name middle_name last_name nick_name parent_guardian_name gender date_of_birth height_inches
            weight_pounds eyes hair glasses race health_notes primary_phone alternate_phones address city state zip)
  set(value "")
  if(key STREQUAL "first_name")
    set(value " Ana")
  elseif(key STREQUAL "last_name")
    set(value " Lee")
  endif()
  file(APPEND program-options-record.txt "${key}:${value}\n")
endforeach()
run_case("link program-options-record.txt" 0
  "^mailto:\\?to=pd&subject=Ana%20Lee%20[1-9][0-9]?%2F[1-9][0-9]?%2F[0-9][0-9]&body=Ana%20Lee\n$" "^$")
run_case("link no-such-record.txt" 1 "^$"
  "^error: no-such-record.txt: Could not open the file: [^\n]+\n$")

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
message(STATUS "--help, --version, an unknown option and link answer without a display")
