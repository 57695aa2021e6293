// Prints the mailto link the program should produce for a record given as
// field=value arguments (dob=YYYY-MM-DD for the date of birth), dated today,
// so the end-to-end test can compare what it scans with what it typed.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "form/child_info.hpp"
#include "mailto/mailto.hpp"

// Fills one ChildInfo by looking up each argument's key in a table of pointers to its string
// members, then passes the record to build_uri and writes the result to standard output. A
// malformed or unknown argument ends the run with code 2 and a message on standard error, before
// any link is printed, so the caller can tell a bad call from a result. Fields that are not given
// keep the defaults of ChildInfo.
int main(int argc, char** argv) {
  tovira::ChildInfo info;
  const std::map<std::string, std::string tovira::ChildInfo::*> fields = {
      {"first_name", &tovira::ChildInfo::first_name},
      {"middle_name", &tovira::ChildInfo::middle_name},
      {"last_name", &tovira::ChildInfo::last_name},
      {"nick_name", &tovira::ChildInfo::nick_name},
      {"parent_guardian_name", &tovira::ChildInfo::parent_guardian_name},
      {"gender", &tovira::ChildInfo::gender},
      {"height_inches", &tovira::ChildInfo::height_inches},
      {"weight_pounds", &tovira::ChildInfo::weight_pounds},
      {"eyes", &tovira::ChildInfo::eyes},
      {"hair", &tovira::ChildInfo::hair},
      {"glasses", &tovira::ChildInfo::glasses},
      {"race", &tovira::ChildInfo::race},
      {"health_notes", &tovira::ChildInfo::health_notes},
      {"primary_phone", &tovira::ChildInfo::primary_phone},
      {"alternate_phones", &tovira::ChildInfo::alternate_phones},
      {"address", &tovira::ChildInfo::address},
      {"city", &tovira::ChildInfo::city},
      {"state", &tovira::ChildInfo::state},
      {"zip", &tovira::ChildInfo::zip},
  };
  for (int i = 1; i < argc; ++i) {
    const char* eq = std::strchr(argv[i], '=');
    if (!eq) {
      std::fprintf(stderr, "expected field=value, got %s\n", argv[i]);
      return 2;
    }
    // The split is at the first '=', so later ones belong to the value: address=a=b sets address
    // to "a=b", and city= sets an empty string.
    const std::string key(static_cast<const char*>(argv[i]), eq);
    const std::string value(eq + 1);
    if (key == "dob") {
      int y = 0;
      unsigned m = 0, d = 0;
      // All three numbers must convert: 2018-03-07 gives 2018, 3 and 7, while 2018-03 converts two
      // and is refused.
      if (std::sscanf(value.c_str(), "%d-%u-%u", &y, &m, &d) != 3) {
        std::fprintf(stderr, "bad date %s\n", value.c_str());
        return 2;
      }
      info.date_of_birth = std::chrono::year{y} / std::chrono::month{m} / std::chrono::day{d};
      continue;
    }
    const auto field = fields.find(key);
    if (field == fields.end()) {
      std::fprintf(stderr, "unknown field %s\n", key.c_str());
      return 2;
    }
    // A field given twice keeps its last value.
    info.*(field->second) = value;
  }
  std::printf("%s\n", tovira::build_uri(info).c_str());
  return 0;
}
