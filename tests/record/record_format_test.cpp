/*
 * Pins down the text format of a record from both sides: the exact bytes encode_record writes, and
 * what decode_record accepts or refuses, and with which sentence. Samples chosen to upset a
 * line-based format go through every text field and must come back equal, while the bad texts are
 * compared with full messages, line numbers included. encoded and replaced do the shared work and
 * report their own failures. A record that uses no version 2 field is written as version 1, so the
 * fields a test sets also decide which header and keys it sees.
 */
#include "record/record_format.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "record_fixtures.hpp"
#include "text/utf8.hpp"
#include "text/white_space.hpp"

namespace tovira {
namespace {

using namespace std::chrono_literals;
using record_test::ana_lee;
using record_test::kAnaLeeText;
using record_test::kTextFields;

// Reports a refusal and goes on with an empty text, since a fatal check needs a function returning
// void. The error() in the message is evaluated only when the check fails.
std::string encoded(const ChildInfo& info) {
  const auto text = encode_record(info);
  EXPECT_TRUE(text.has_value()) << text.error().message();
  return text.value_or("");
}

std::string every_byte() {
  std::string bytes;
  // An int counter, because an unsigned char would wrap from 255 to 0 and never end the loop.
  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  return bytes;
}

TEST(RecordText, GoldenBytes) {
  EXPECT_EQ(encoded(ana_lee()), kAnaLeeText);
  // An empty value leaves nothing after the colon, not even the space, so no line ends in white
  // space; the version 1 keys are all written even so.
  EXPECT_EQ(encoded(ChildInfo{}),
            "tovira-qr-record 1\nfirst_name:\nmiddle_name:\nlast_name:\nnick_name:\nparent_guardian_name:\n"
            "gender:\ndate_of_birth:\nheight_inches:\nweight_pounds:\neyes:\nhair:\nglasses:\nrace:\n"
            "health_notes:\nprimary_phone:\nalternate_phones:\naddress:\ncity:\nstate:\nzip:\n");
}

// How a value is written on its line: the escapes a reader of the file sees.
TEST(RecordText, ValueEscapes) {
  struct Case {
    const char* name;
    std::string value;
    std::string line;
  };
  // Plain spaces are escaped at the edges and kept inside: "  Ana " becomes \s\sAna\s, while "Ana
  // Maria" stays. Line feed, CR and tab have short escapes; other controls, line separators and
  // bytes that are not valid UTF-8 become \xHH, one per byte. The backslash is doubled, which
  // keeps a typed \n apart from a real line feed. Some literals are split in two because a C++ hex
  // escape takes in every hex digit after it: "\x85b" would be one escape.
  const Case cases[] = {
      {"plain text and inner spaces", "Ana  Maria", "first_name: Ana  Maria"},
      {"backslash", "C:\\kids", "first_name: C:\\\\kids"},
      {"looks like an escape", "\\n", "first_name: \\\\n"},
      {"line feed, CR LF, tab", "a\nb\r\nc\td", "first_name: a\\nb\\r\\nc\\td"},
      {"edge spaces", "  Ana ", "first_name: \\s\\sAna\\s"},
      {"spaces only", "   ", "first_name: \\s\\s\\s"},
      {"edge tab and no-break space", "\tAna\xC2\xA0", "first_name: \\tAna\\xC2\\xA0"},
      {"inner no-break space kept", "Ana\xC2\xA0Lee", "first_name: Ana\xC2\xA0Lee"},
      {"ideographic space at the end", "\xE8\x8A\xB1\xE3\x80\x80", "first_name: \xE8\x8A\xB1\\xE3\\x80\\x80"},
      {"NUL, bell, DEL", std::string("a\0b\x07\x7F", 5), "first_name: a\\x00b\\x07\\x7F"},
      {"C1 controls inside",
       "a\xC2\x80\xC2\x85"
       "b",
       "first_name: a\\xC2\\x80\\xC2\\x85b"},
      {"line and paragraph separators",
       "a\xE2\x80\xA8"
       "b\xE2\x80\xA9",
       "first_name: a\\xE2\\x80\\xA8b\\xE2\\x80\\xA9"},
      {"stray bytes", "Jos\xE9 \xFF", "first_name: Jos\\xE9 \\xFF"},
      {"cut-off sequence", "\xE2\x82", "first_name: \\xE2\\x82"},
      {"key-like text stays on its line", "x\nzip: 1", "first_name: x\\nzip: 1"},
      {"accents and emoji as they are", "Zoë 👩‍👧", "first_name: Zoë 👩‍👧"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChildInfo info;
    info.first_name = c.value;
    const std::string text = encoded(info);
    // The feed in the search text ties the key to a line start, and + 1 steps over it. A value
    // that broke its line would come out short here.
    const std::size_t start = text.find("\nfirst_name") + 1;
    EXPECT_EQ(text.substr(start, text.find('\n', start) - start), c.line);
  }
}

// Built on the first call and kept, so callers may hold the reference. Several samples contain
// what the format itself uses: backslashes, key-like lines and line ends.
const std::vector<std::pair<const char*, std::string>>& sample_texts() {
  static const std::vector<std::pair<const char*, std::string>> samples{
      {"empty", ""},
      {"Latin with accents", "Zoë Ångström-Núñez, Łódź, Straße"},
      {"Arabic", "ليلى أحمد"},
      {"Hebrew", "נועה כהן"},
      {"Devanagari", "अनन्या शर्मा"},
      {"CJK", "王小明 さくら 김민준"},
      {"emoji with ZWJ, skin tone and flags", "👨‍👩‍👧‍👦 👍🏽 🇺🇸🇯🇵 🏳️‍🌈"},
      {"multi-line notes", "Peanut allergy\n\nCarries an inhaler\r\nEpiPen in bag\n"},
      {"leading and trailing white space", " \t Ana \xE3\x80\x80\n "},
      {"white space only", " \t\n\xC2\xA0 "},
      {"backslashes and escape look-alikes", "\\ \\\\ \\n \\s \\x41 \\"},
      {"key-like lines", "zip: 1\nfirst_name: X\ntovira-qr-record 2"},
      {"every byte value", every_byte()},
      {"leading byte-order mark",
       "\xEF\xBB\xBF"
       "Ana"},
      {"unpaired surrogate bytes", "\xED\xA0\x80"},
  };
  return samples;
}

// Every sample in every field, the other fields holding their own marker, so
// a value that leaks into or swaps with another field shows.
TEST(RecordText, RoundTripsEveryTextInEveryField) {
  // 15 samples in 20 fields make 300 round trips. family_email holds its marker or the sample, so
  // the texts are version 2, but for the empty sample in that very field.
  for (const auto& [name, sample] : sample_texts()) {
    for (std::size_t f = 0; f < kTextFields.size(); ++f) {
      SCOPED_TRACE(std::string(name) + ", field " + std::to_string(f));
      ChildInfo info;
      for (std::size_t other = 0; other < kTextFields.size(); ++other)
        info.*kTextFields[other] = "field " + std::to_string(other);
      info.*kTextFields[f] = sample;
      const auto decoded = decode_record(encoded(info));
      ASSERT_TRUE(decoded.has_value()) << decoded.error().message();
      EXPECT_EQ(*decoded, info);
    }
  }
}

TEST(RecordText, RoundTripsDates) {
  // No date, an ordinary day, a leap day, and both ends of the years that four digits can hold
  // once year 0 is ruled out.
  const std::optional<std::chrono::year_month_day> dates[] = {
      std::nullopt, 2018y / std::chrono::March / 4d, 2020y / std::chrono::February / 29d,
      1y / std::chrono::January / 1d, 9999y / std::chrono::December / 31d};
  for (const auto& date : dates) {
    ChildInfo info = ana_lee();
    info.date_of_birth = date;
    const auto decoded = decode_record(encoded(info));
    ASSERT_TRUE(decoded.has_value()) << decoded.error().message();
    EXPECT_EQ(*decoded, info);
  }
}

// What an editor may do to a saved file without changing the record: every
// line of the text is valid UTF-8 without controls, nothing trails a line to
// be trimmed, and a CR LF conversion or a byte-order mark is read through.
TEST(RecordText, SurvivesTextEditors) {
  ChildInfo info;
  // The 15 samples run out before the 20 fields, so field 15 starts again at the first. Field 19,
  // family_email, gets sample 4, which is not empty and so makes this a version 2 text.
  for (std::size_t f = 0; f < kTextFields.size(); ++f)
    info.*kTextFields[f] = sample_texts()[f % sample_texts().size()].second;
  const std::string text = encoded(info);

  std::size_t lines = 0;
  std::string crlf;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t feed = text.find('\n', start);
    ASSERT_NE(feed, std::string::npos);
    const std::string_view line(text.data() + start, feed - start);
    for (auto it = Utf8Scalars(line).begin(); it != Utf8Scalars(line).end(); ++it) {
      EXPECT_TRUE(it.step().valid) << line;
      EXPECT_FALSE(*it < 0x20 || (*it >= 0x7F && *it <= 0x9F) || *it == 0x2028 || *it == 0x2029) << line;
    }
    EXPECT_EQ(trim(line), line) << "an editor would trim white space from this line";
    crlf += std::string(line) + "\r\n";
    start = feed + 1;
    ++lines;
  }
  EXPECT_EQ(lines, 24u);  // the header and every key of version 2
  // One copy has CR LF line ends, the other a byte-order mark in front. A CR inside a value is not
  // confused with the added ones, being written as \r in the text.
  for (const std::string& edited : {crlf, "\xEF\xBB\xBF" + text}) {
    const auto decoded = decode_record(edited);
    ASSERT_TRUE(decoded.has_value()) << decoded.error().message();
    EXPECT_EQ(*decoded, info);
  }
}

TEST(RecordText, ReadsFieldsInAnyOrder) {
  std::string text = kAnaLeeText;
  const std::string zip = "zip: 62701\n";
  text.erase(text.find(zip), zip.size());
  text.insert(text.find('\n') + 1, zip);
  const auto decoded = decode_record(text);
  ASSERT_TRUE(decoded.has_value()) << decoded.error().message();
  EXPECT_EQ(*decoded, ana_lee());
}

TEST(RecordText, RefusesWhatCannotBeReadBack) {
  ChildInfo bad_date = ana_lee();
  bad_date.date_of_birth = 2019y / std::chrono::February / 29d;
  ChildInfo year_zero = ana_lee();
  year_zero.date_of_birth = 0y / std::chrono::January / 1d;
  ChildInfo huge = ana_lee();
  huge.health_notes = std::string(kMaxRecordBytes, 'a');
  ChildInfo huge_once_escaped = ana_lee();
  // Half the limit before escaping but about all of it after, so the limit has to be measured on
  // the encoded text, not on the fields.
  huge_once_escaped.health_notes = std::string(kMaxRecordBytes / 2, '\n');  // each becomes two bytes

  struct Case {
    const char* name;
    ChildInfo info;
    const char* message;
  };
  const Case cases[] = {
      {"29 February in a common year", bad_date, "The date of birth is not a real calendar date."},
      {"year 0", year_zero, "The date of birth is not a real calendar date."},
      {"too large", huge, "This record is too large to save."},
      {"too large once escaped", huge_once_escaped, "This record is too large to save."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto text = encode_record(c.info);
    ASSERT_FALSE(text.has_value());
    EXPECT_EQ(text.error().message(), c.message);
  }

  // Just below the limit still saves, and opens again.
  ChildInfo largest = ana_lee();
  largest.health_notes.clear();
  // An empty field is written without the space after its colon and a value adds it, hence the -
  // 1. If the record without notes took 400 bytes, the notes would get the limit less 401, and 400
  // + 1 + (limit - 401) is the limit.
  largest.health_notes = std::string(kMaxRecordBytes - encoded(largest).size() - 1, 'a');  // after ": "
  const std::string text = encoded(largest);
  // The limit is inclusive: a text of exactly this size is written and read, one byte more is
  // refused.
  EXPECT_EQ(text.size(), kMaxRecordBytes);
  EXPECT_EQ(decode_record(text), largest);
}

std::string replaced(std::string text, std::string_view from, std::string_view to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return text.replace(at, from.size(), to);
}

const std::string kGolden = kAnaLeeText;
const std::string kNotARecord = "This file is not a Tovira QR record.";
const std::string kNewer = "This record was saved by a newer version of Tovira QR.";
const std::string kTooLarge = "This file is too large to be a Tovira QR record.";

struct BadText {
  const char* name;
  std::string text;
  std::string message;
};

// The cases also fix which fault wins when a text has several. The version comes before the
// content: version 10 followed by a byte that is not UTF-8 is still a newer version, and so is a
// number too long for an integer. A missing final line feed comes before other faults of that
// line, so a cut inside an escape or a character is reported as a cut.
const std::vector<BadText>& bad_texts() {
  static const std::vector<BadText> cases{
      // Another format, or nothing at all.
      {"empty", "", kNotARecord},
      {"PNG bytes", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), kNotARecord},
      {"NUL bytes", std::string(64, '\0'), kNotARecord},
      {"plain text", "Ana Lee\nborn: 4 Mar 2018\n", kNotARecord},
      {"name without version", "tovira-qr-record\n", kNotARecord},
      {"version 0", replaced(kGolden, "record 1", "record 0"), kNotARecord},
      {"version with leading zero", replaced(kGolden, "record 1", "record 01"), kNotARecord},
      {"version and more", replaced(kGolden, "record 1", "record 1 beta"), kNotARecord},
      {"two spaces", replaced(kGolden, "record 1", "record  1"), kNotARecord},
      {"name in capitals", replaced(kGolden, "tovira-qr-record", "TOVIRA-QR-RECORD"), kNotARecord},
      {"header cut short", "tovira-qr-rec", kNotARecord},
      // Newer versions, whatever follows.
      {"version 3", replaced(kGolden, "record 1", "record 3"), kNewer},
      {"version 10, other fields", "tovira-qr-record 10\nphoto: \xFF\n", kNewer},
      {"version too long to count", "tovira-qr-record 99999999999999999999999999\n", kNewer},
      // Damaged: cut short.
      {"only the first line, unended", "tovira-qr-record 1", "This record is damaged: it ends after its first line."},
      {"only the first line", "tovira-qr-record 1\n", "This record is damaged: the field first_name is missing."},
      {"cut at a line end", kGolden.substr(0, kGolden.find("gender:")),
       "This record is damaged: the field gender is missing."},
      {"cut in a value", kGolden.substr(0, kGolden.find("Sam Lee") + 3),
       "This record is damaged: it ends in the middle of line 6."},
      {"cut in an escape", kGolden.substr(0, kGolden.find("\\nCarries") + 1),
       "This record is damaged: it ends in the middle of line 15."},
      {"cut in a character", replaced(kGolden, "zip: 62701\n", "zip: \xE2\x82"),
       "This record is damaged: it ends in the middle of line 21."},
      {"last line feed lost", kGolden.substr(0, kGolden.size() - 1),
       "This record is damaged: it ends in the middle of line 21."},
      // Damaged: fields.
      {"Latin-1 text", replaced(kGolden, "Ana\n", "Jos\xE9\n"),
       "This record is damaged: line 2 is not valid UTF-8 text."},
      {"unknown field", replaced(kGolden, "race:", "photo:"),
       "This record is damaged: line 14 holds an unknown field."},
      {"field in capitals", replaced(kGolden, "eyes:", "Eyes:"),
       "This record is damaged: line 11 holds an unknown field."},
      {"repeated field", replaced(kGolden, "race:\n", "race:\neyes: blue\n"),
       "This record is damaged: line 15 repeats the field eyes."},
      {"no colon", replaced(kGolden, "race:\n", "race\n"), "This record is damaged: line 14 is not a field."},
      {"no space after the colon", replaced(kGolden, "eyes: brown", "eyes:brown"),
       "This record is damaged: line 11 is not a field."},
      {"blank line", replaced(kGolden, "race:\n", "race:\n\n"), "This record is damaged: line 15 is not a field."},
      {"unknown escape", replaced(kGolden, "Peanut", "Pea\\qnut"),
       "This record is damaged: line 15 has a bad escape sequence."},
      {"backslash at the end", replaced(kGolden, "Lee\n", "Lee\\\n"),
       "This record is damaged: line 4 has a bad escape sequence."},
      {"short byte escape", replaced(kGolden, "Lee\n", "Lee\\x4\n"),
       "This record is damaged: line 4 has a bad escape sequence."},
      {"byte escape not hex", replaced(kGolden, "Lee\n", "Lee\\xG1\n"),
       "This record is damaged: line 4 has a bad escape sequence."},
      {"29 February 2019", replaced(kGolden, "2018-03-04", "2019-02-29"),
       "This record is damaged: line 8 holds no valid date."},
      {"date without leading zeros", replaced(kGolden, "2018-03-04", "2018-3-4"),
       "This record is damaged: line 8 holds no valid date."},
      {"year 0", replaced(kGolden, "2018-03-04", "0000-03-04"), "This record is damaged: line 8 holds no valid date."},
      {"date as the form shows it", replaced(kGolden, "2018-03-04", "4 Mar 2018"),
       "This record is damaged: line 8 holds no valid date."},
      {"escaped date", replaced(kGolden, "2018-03-04", "2018\\x2D03-04"),
       "This record is damaged: line 8 holds no valid date."},
      // Too large, whatever it holds.
      {"one byte over the limit", kGolden + std::string(kMaxRecordBytes + 1 - kGolden.size(), 'a'), kTooLarge},
  };
  return cases;
}

// What version 2 added: the family e-mail and two choices. A record that
// uses none of them is still written as version 1 (GoldenBytes).
TEST(RecordText, VersionTwo) {
  ChildInfo info = ana_lee();
  info.family_email = " sam@example.org";
  info.phone_on_label = true;
  const std::string text = encoded(info);
  // The three new keys are written together, so family_name_first appears as no although it was
  // never set.
  EXPECT_EQ(text, replaced(kGolden, "record 1", "record 2") +
                      "family_email: \\ssam@example.org\nfamily_name_first: no\nphone_on_label: yes\n");
  EXPECT_EQ(decode_record(text), info);

  struct Case {
    const char* name;
    std::string text;
    RecordResult<ChildInfo> result;
  };
  // Fields not set here stay empty or off, which is how keys missing from a version 2 text must
  // read; in a version 1 text a missing key is damage.
  ChildInfo hand_written;
  hand_written.first_name = "Mia";
  hand_written.family_email = "mia@example.org";
  hand_written.family_name_first = true;
  const std::string minimal = "tovira-qr-record 2\nfirst_name: Mia\nfamily_email: mia@example.org\nfamily_name_first: yes\n";
  ChildInfo choice_left_empty = hand_written;
  choice_left_empty.family_name_first = false;
  const auto damaged = [](std::string what) { return std::unexpected(RecordError("This record is damaged: " + what + ".")); };
  const Case cases[] = {
      {"keys left out read as empty or off", minimal, hand_written},
      {"a version 1 file as version 2", replaced(kGolden, "record 1", "record 2"), ana_lee()},
      {"a choice left empty is off", replaced(minimal, "first: yes", "first:"), choice_left_empty},
      {"a choice that is neither yes nor no", replaced(minimal, "first: yes", "first: true"),
       damaged("line 4 holds neither yes nor no")},
      {"version 2 keys in a version 1 file", kGolden + "family_email: a@b.org\n", damaged("line 22 holds an unknown field")},
      {"a repeated version 2 key", minimal + "family_name_first: no\n", damaged("line 5 repeats the field family_name_first")},
  };
  for (const Case& c : cases) EXPECT_EQ(decode_record(c.text), c.result) << c.name;
}

TEST(RecordText, RefusesBadTextsWithOneSentence) {
  for (const BadText& c : bad_texts()) {
    SCOPED_TRACE(c.name);
    const auto decoded = decode_record(c.text);
    // Fatal, as error() must not be read from a result that holds a value.
    ASSERT_FALSE(decoded.has_value());
    EXPECT_EQ(decoded.error().message(), c.message);
  }
}

// Whatever point a copy or a download stops at, the shortened file is refused.
TEST(RecordText, RefusesEveryTruncation) {
  ChildInfo info = ana_lee();
  // The flag is two characters of four bytes each, so cuts fall inside a character and between its
  // halves. family_email stays empty, which keeps zip the last line and the text at version 1,
  // where no key may be missing.
  info.zip = "62701 \xF0\x9F\x87\xBA\xF0\x9F\x87\xB8";  // a last line with a flag
  const std::string text = encoded(info);
  // Runs from the empty text to one byte short of the whole, which would be accepted.
  for (std::size_t length = 0; length < text.size(); ++length) {
    const auto decoded = decode_record(std::string_view(text).substr(0, length));
    ASSERT_FALSE(decoded.has_value()) << "accepted the first " << length << " bytes";
    // A cut inside the header name, such as the 13 bytes tovira-qr-rec, gives the first message;
    // from 18 bytes on, with the version digit in, the text counts as a damaged record.
    EXPECT_TRUE(decoded.error().message() == kNotARecord ||
                decoded.error().message().starts_with("This record is damaged: "))
        << decoded.error().message();
  }
}

}  // namespace
}  // namespace tovira
