/*
 * Holds the texts shown for --help and --version. The help is joined from three pieces: usage,
 * commands, options and the first examples; then kPrintExample, whose port is chosen at compile
 * time; then the exit statuses. The sizes, defaults, limits and statuses in it are plain text, not
 * derived from kDefaultDensity, kMaxDensity or the kExit constants, so a change to any of those
 * must be repeated here by hand.
 */
#include <string>

#include "cli/command.hpp"
#include "tovira/version.hpp"

namespace tovira::cli {
namespace {

// Ports as the platform names them.
#ifdef _WIN32
constexpr const char* kPrintExample = "  tovira-qr print --address usb:COM3 --copies 2 ana.txt ben.txt cleo.txt\n";
#else
// Both branches must define this name, as help_text uses it unconditionally. The literal ends its
// own line, so the "\n" joined after it makes the blank line before the exit statuses.
constexpr const char* kPrintExample =
    "  tovira-qr print --address usb:/dev/ttyACM0 --copies 2 ana.txt ben.txt cleo.txt\n";
#endif

}  // namespace

// Adjacent literals merge at compile time into one. Option descriptions start at one column and
// their continuation lines are indented to it by hand, so a longer option name means realigning
// the list.
std::string help_text() {
  // The std::string is needed for the joins: a literal and kPrintExample are both character
  // pointers to +, which cannot add them.
  return std::string(
             "usage: tovira-qr [--help | --version]\n"
             "       tovira-qr link RECORD\n"
             "       tovira-qr export RECORD (--qr | --sticker | --label SIZE) [--out FILE]\n"
             "       tovira-qr print [options] RECORD...\n"
             "\n"
             "Tovira QR turns a child's emergency details into a QR code that carries a\n"
             "mailto: link, saves it as PNG images and prints it on labels. Without a\n"
             "command it opens its window; the commands read record files saved from it\n"
             "and open no window.\n"
             "\n"
             "  link     print the record's mailto: link, dated today, on one line\n"
             "  export   save the QR code, the 3.5 x 2 inch sticker or a label as a PNG\n"
             "           image, as the window's \"Save\" buttons do\n"
             "  print    print one label job per record, in order, on one printer; every\n"
             "           record is checked first, and one that cannot print stops them all\n"
             "\n"
             "options:\n"
             "  --qr                export: the QR code alone\n"
             "  --sticker           export: the sticker layout at 300 dpi\n"
             "  --label SIZE        export: a label layout at 300 dpi; print: the label\n"
             "                      size, 50x30 (default), 40x30, 50x70, 40x40 or 25x25\n"
             "                      (QR only), in millimetres\n"
             "  --out FILE          export: the PNG file to write (default: the name the\n"
             "                      window proposes, such as ana-label-50x30.png)\n"
             "  --address ADDRESS   print: auto (the only printer on USB; default),\n"
             "                      usb:PORT, ble:ID or a bare Bluetooth LE ID\n"
             "  --copies N          print: labels of each record, 1 to 99 (default 1),\n"
             "                      printed as one job\n"
             "  --density N         print: 1 to 5 (default 3)\n"
             "  --help              show this text\n"
             "  --version           show the program's name and version\n"
             "\n"
             "examples:\n"
             "  tovira-qr link ana.txt\n"
             "  tovira-qr export ana.txt --label 40x40\n"
             "  tovira-qr export ana.txt --sticker --out backpack.png\n") +
         kPrintExample +
         "\n"
         "exit status:\n"
         "  0     done, or the window was closed\n"
         "  1     a record or the job failed, or the window could not open; one line\n"
         "        on standard error, \"error: \" and the file it concerns, says why\n"
         "  2     usage error: unknown command or option, or an invalid value\n"
         "  130   interrupted: Ctrl-C during a print stops the job, the printer is\n"
         "        told to end it, and the program exits\n";
}

// Ends its own line, because the text is written out as it stands.
std::string version_text() { return "Tovira QR " + std::string(kVersion) + "\n"; }

}  // namespace tovira::cli
