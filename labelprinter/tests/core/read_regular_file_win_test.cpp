// On Windows too, reading a file the user named never opens a device: a
// serial port, a console or a pipe in its place is refused by its name and
// attributes before anything is opened.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "labelprinter/file_read.hpp"
#include "labelprinter/path_text.hpp"

namespace labelprinter {
namespace {

namespace fs = std::filesystem;

// A named pipe waiting for a client: it tells whether anybody opened it.
class PipeServer {
 public:
  // Overlapped mode lets ConnectNamedPipe return at once with ERROR_IO_PENDING instead of blocking
  // until a client comes. The event is manual-reset and starts unsignalled, so once a client has
  // opened the pipe it stays set until opened() looks.
  explicit PipeServer(const std::wstring& name)
      : pipe_(::CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED, PIPE_TYPE_BYTE, 1, 4096, 4096,
                                 0, nullptr)),
        event_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    EXPECT_NE(pipe_, INVALID_HANDLE_VALUE);
    overlapped_.hEvent = event_;
    const BOOL connected = ::ConnectNamedPipe(pipe_, &overlapped_);
    EXPECT_FALSE(connected);
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_IO_PENDING));
  }
  ~PipeServer() {
    ::CancelIo(pipe_);
    ::CloseHandle(pipe_);
    ::CloseHandle(event_);
  }
  // Allows 200 ms for a connection to be signalled; a timeout counts as not opened.
  bool opened() const { return ::WaitForSingleObject(event_, 200) == WAIT_OBJECT_0; }

 private:
  HANDLE pipe_;
  HANDLE event_;
  // A member rather than a local, because the pending connect keeps using it after the constructor
  // returns.
  OVERLAPPED overlapped_{};
};

class ReadRegularFileWin : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folder;
    // SetUp still clears leftovers under the same name.
    dir = fs::temp_directory_path() / ("read-regular-file-win-" + std::to_string(::GetCurrentProcessId()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(ReadRegularFileWin, APipeIsRefusedWithoutBeingOpened) {
  const std::wstring name = L"\\\\.\\pipe\\read-regular-file-" + std::to_wstring(::GetCurrentProcessId());
  PipeServer server(name);
  // The same pipe spelled with backslashes and with forward slashes, so a check for one prefix
  // alone would not do.
  for (const std::wstring& path : {name, L"//./pipe/read-regular-file-" + std::to_wstring(::GetCurrentProcessId())}) {
    const auto read = read_regular_file(path, 1024);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().message(), "not a regular file");
  }
  // Asked after both reads, so it covers either spelling.
  EXPECT_FALSE(server.opened());
}

TEST_F(ReadRegularFileWin, DeviceNamesAreRefusedInAnyFolderAndWithAnyExtension) {
  // The folder is empty, so the names under dir do not exist as files. Getting "not a regular
  // file" rather than a missing-file error shows that the name decides. Letter case, a space
  // before the extension and a superscript digit make no difference.
  const fs::path cases[] = {
      L"\\\\.\\COM5",
      L"\\\\?\\GLOBALROOT\\Device\\Null",
      L"NUL",
      dir / L"com5.png",
      dir / L"Con .png",
      dir / L"lpt1",
      dir / L"COM\u00b9.png",
      dir / L"conout$",
  };
  for (const fs::path& path : cases) {
    SCOPED_TRACE(path_to_utf8(path));
    const auto read = read_regular_file(path, 1024);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().message(), "not a regular file");
  }
}

TEST_F(ReadRegularFileWin, FilesAreReadFoldersAndMissingFilesSayWhy) {
  // Names that only look like devices are files.
  for (const wchar_t* name : {L"com10.png", L"console.png", L"nul-label.png", L"Zoë.png"}) {
    // The temporary stream closes at the end of the statement, so the content is on disk before it
    // is read.
    std::ofstream(dir / name, std::ios::binary) << "content";
  }
  fs::create_directories(dir / L"folder.png");
  for (const fs::path& path : {dir / L"com10.png", dir / L"console.png", dir / L"nul-label.png", dir / L"Zoë.png",
                               fs::path(L"\\\\?\\" + (dir / L"Zoë.png").native())}) {
    SCOPED_TRACE(path_to_utf8(path));
    const auto read = read_regular_file(path, 1024);
    ASSERT_TRUE(read) << read.error().message();
    EXPECT_EQ(std::string(read->begin(), read->end()), "content");
  }
  struct Failure {
    fs::path path;
    std::size_t max_bytes;
    std::string error;
  };
  // The limit of 3 is below the 7 bytes of "content", and the file is refused instead of being cut
  // short.
  const Failure failures[] = {
      {dir / L"folder.png", 1024, "Is a directory"},
      {dir / L"missing.png", 1024, "No such file or directory"},
      {dir / L"com10.png", 3, "larger than 3 bytes"},
  };
  for (const Failure& f : failures) {
    SCOPED_TRACE(path_to_utf8(f.path));
    const auto read = read_regular_file(f.path, f.max_bytes);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().message(), f.error);
  }
}

}  // namespace
}  // namespace labelprinter
