// Realistic payloads: the URI the window builds from a filled-in record.
#pragma once

#include <string>
#include <string_view>

namespace tovira::qr_test {

// Unreserved bytes stay, every other byte becomes %XX in upper case.
inline std::string percent_encode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                            (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                            byte == '~';
    if (unreserved) {
      out += ch;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
  return out;
}

inline std::string mailto_uri(std::string_view subject, std::string_view body) {
  return "mailto:?to=pd&subject=" + percent_encode(subject) + "&body=" + percent_encode(body);
}

// A full record: about 600 bytes once encoded.
inline std::string realistic_mailto() {
  return mailto_uri("Zoë O'Neil 3/7/25",
                    "Zoë Marie O'Neil\n"
                    "goes by: Zo\n"
                    "DOB: 4/12/2019\n"
                    "Height: 3 ft 5 in, Weight: 38 lb\n"
                    "Hair: brown, Eyes: green\n"
                    "Allergies: peanuts (EpiPen in backpack)\n"
                    "Parent: Siobhán O'Neil\n"
                    "Address: 1428 Elm Street, Apt 3B, Springfield, OR 97477\n"
                    "Mobile: (541) 555-0123\n"
                    "Home: 541-555-0199");
}

}  // namespace tovira::qr_test
