// The configuration directory and the remembered printer file.
#include "print/last_printer.hpp"

#include <gtest/gtest.h>
#include <unistd.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <sys/stat.h>

#include <csignal>
#include <functional>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace tovira {
namespace {

namespace fs = std::filesystem;

EnvLookup fake_env(std::map<std::string, std::string> values) {
  return [values](const char* name) -> std::optional<std::string> {
    const auto it = values.find(name);
    if (it == values.end()) return std::nullopt;
    return it->second;
  };
}

TEST(ConfigDir, FirstUsableVariableWins) {
  const std::string appdata = "C:\\Users\\x\\AppData\\Roaming";
  struct Case {
    std::string name;
    std::map<std::string, std::string> env;
    fs::path expected;
  };
  const std::vector<Case> cases = {
      {"XDG first", {{"XDG_CONFIG_HOME", "/xdg"}, {"APPDATA", appdata}, {"HOME", "/home/a"}}, "/xdg/tovira-qr"},
      // An empty value would make a folder relative to wherever the program started.
      {"empty XDG counts as unset", {{"XDG_CONFIG_HOME", ""}, {"APPDATA", appdata}}, fs::path(appdata) / "tovira-qr"},
      {"empty APPDATA counts as unset", {{"APPDATA", ""}, {"HOME", "/home/a"}}, "/home/a/.config/tovira-qr"},
      {"all empty", {{"XDG_CONFIG_HOME", ""}, {"APPDATA", ""}, {"HOME", ""}}, fs::temp_directory_path() / "tovira-qr"},
      {"APPDATA without XDG", {{"APPDATA", appdata}, {"HOME", "/home/a"}}, fs::path(appdata) / "tovira-qr"},
      {"XDG not valid UTF-8 is skipped", {{"XDG_CONFIG_HOME", "/x\xff"}, {"APPDATA", appdata}},
       fs::path(appdata) / "tovira-qr"},
      {"HOME/.config", {{"HOME", "/home/a"}}, "/home/a/.config/tovira-qr"},
      // Windows hands the program UTF-8 (its code page); the folder must keep the name.
      {"APPDATA beyond ASCII", {{"APPDATA", "C:\\Users\\Dvořák 🥜\\AppData\\Roaming"}},
       fs::path(u8"C:\\Users\\Dvořák 🥜\\AppData\\Roaming") / "tovira-qr"},
      {"temporary directory last", {}, fs::temp_directory_path() / "tovira-qr"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(config_dir(fake_env(c.env)), c.expected);
  }
  EXPECT_EQ(config_dir(fake_env({{"APPDATA", appdata}})) / kMemoryFileName,
            fs::path(appdata + "/tovira-qr/last-printer.txt"));
}

class MemoryFile : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("memory-test-" + std::to_string(::getpid()));
    fs::remove_all(root);
    dir = root / "config" / "tovira-qr";  // parents missing on purpose
  }
  void TearDown() override { fs::remove_all(root); }

  void put(const std::string& content) {
    fs::create_directories(dir);
    std::ofstream(dir / kMemoryFileName, std::ios::binary) << content;
  }
  std::string file_content() {
    std::ifstream file(dir / kMemoryFileName, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }
  std::vector<std::string> files() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    return names;
  }

  fs::path root;
  fs::path dir;
};

TEST_F(MemoryFile, ReadTrimsAndFallsBackToEmpty) {
  EXPECT_EQ(read_last_printer(dir), "");  // no file
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"usb:COM7\n", "usb:COM7"},
      {" \t usb:COM7 \r\n", "usb:COM7"},
      {"\xC2\xA0" "AA:BB:CC:DD:EE:FF\xE3\x80\x80", "AA:BB:CC:DD:EE:FF"},  // Unicode white space too
      {"   ", ""},
      {"", ""},
      {"usb:COM\xff", ""},  // not valid text
  };
  for (const auto& [content, expected] : cases) {
    SCOPED_TRACE(content);
    put(content);
    EXPECT_EQ(read_last_printer(dir), expected);
  }
}

// The label size is kept with the printer; a file of older versions, the
// address alone, reads as before, and a size this version does not know is
// no size at all rather than a wrong one.
TEST_F(MemoryFile, TheLabelSizeComesWithThePrinter) {
  const struct {
    std::string content;
    RememberedPrinter expected;
  } cases[] = {
      {"usb:COM7", {"usb:COM7", std::nullopt}},
      {"usb:COM7\nlabel: 40x40\n", {"usb:COM7", LabelPreset::Mm40x40}},
      {"usb:COM7\r\nlabel: 25x25\r\n", {"usb:COM7", LabelPreset::Mm25x25QrOnly}},
      {"ble:AA\nsomething: new\n label:50x70 \n", {"ble:AA", LabelPreset::Mm50x70}},
      {"usb:COM7\nlabel: 62x29\n", {"usb:COM7", std::nullopt}},
      {"usb:COM7\nlabel:\n", {"usb:COM7", std::nullopt}},
      // A size without its printer means nothing: the roll is in that printer.
      {"\nlabel: 40x40\n", {"", std::nullopt}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    put(c.content);
    EXPECT_EQ(read_remembered_printer(dir), c.expected);
    EXPECT_EQ(read_last_printer(dir), c.expected.address);
  }
  for (const LabelPreset preset : kAllLabelPresets) {
    write_remembered_printer({"usb:/dev/ttyACM0", preset}, dir);
    EXPECT_EQ(read_remembered_printer(dir), (RememberedPrinter{"usb:/dev/ttyACM0", preset}));
  }
  EXPECT_EQ(file_content(), "usb:/dev/ttyACM0\nlabel: 25x25\n");
}

#ifndef _WIN32  // named pipes, /dev/zero and symbolic links as POSIX has them
// Whatever stands in the file's place, start-up neither fails, blocks nor
// fills memory: it just has no remembered printer.
TEST_F(MemoryFile, AnythingButASmallRegularFileIsNoMemory) {
  fs::create_directories(dir);
  const fs::path file = dir / kMemoryFileName;
  const struct {
    const char* name;
    std::function<void()> make;
  } cases[] = {
      {"folder", [&] { fs::create_directory(file); }},
      {"named pipe without a writer", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
      {"link to /dev/zero", [&] { fs::create_symlink("/dev/zero", file); }},
      {"link to a folder", [&] { fs::create_directory_symlink(root, file); }},
      {"longer than an address can be",
       [&] { std::ofstream(file, std::ios::binary) << std::string(kMaxMemoryFileBytes + 1, 'a'); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.make();
    EXPECT_EQ(read_last_printer(dir), "");
    fs::remove(file);
  }
  std::ofstream(file, std::ios::binary) << std::string(kMaxMemoryFileBytes, 'a');
  EXPECT_EQ(read_last_printer(dir), std::string(kMaxMemoryFileBytes, 'a'));
}
#endif

TEST_F(MemoryFile, WriteCreatesTheFolderAndReplacesTheWholeFile) {
  write_last_printer("usb:/dev/ttyACM0", dir);
  EXPECT_EQ(file_content(), "usb:/dev/ttyACM0");  // no line end
  write_last_printer("ble:AA", dir);
  EXPECT_EQ(file_content(), "ble:AA");
  EXPECT_EQ(read_last_printer(dir), "ble:AA");
  EXPECT_EQ(files(), std::vector<std::string>{"last-printer.txt"});
}

// A file size limit is how a full disk is staged; Windows has none.
#ifndef _WIN32
TEST_F(MemoryFile, FailedWriteKeepsThePreviousMemoryAndLeavesNoTemporaryFile) {
  put("usb:COM7");
  // Writes beyond 4 bytes fail (EFBIG), as on a full disk; works even as root.
  const auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit tiny = saved;
  tiny.rlim_cur = 4;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
  write_last_printer("usb:/dev/ttyUSB0-that-does-not-fit", dir);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous_handler);

  EXPECT_EQ(file_content(), "usb:COM7");
  EXPECT_EQ(files(), std::vector<std::string>{"last-printer.txt"});
}
#endif

TEST_F(MemoryFile, UnusableFolderIsIgnored) {
  fs::create_directories(root);
  std::ofstream(root / "config", std::ios::binary) << "a file where the folder should be";
  write_last_printer("usb:COM7", dir);
  EXPECT_EQ(read_last_printer(dir), "");
  EXPECT_TRUE(fs::is_regular_file(root / "config"));
}

}  // namespace
}  // namespace tovira
