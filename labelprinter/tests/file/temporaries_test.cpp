// The temporary file a save writes before the rename: left behind by a save
// killed midway, it goes with the next save into that folder, and nothing
// else does. Also the path taken where the file system has no unnamed files.
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include "labelprinter/file_write.hpp"
#include "scratch.hpp"
#include "write_detail.hpp"

namespace labelprinter {
namespace {

using namespace file_test;

using Temporaries = ScratchFolder;

TEST_F(Temporaries, ThoseOfKilledSavesGoWithTheNextSaveAndNothingElseDoes) {
  struct Entry {
    const char* name;
    bool removed;
  };
  const Entry entries[] = {
      {".tovira-dead01", true},   // a killed save's: nobody holds it
      {".tovira-busy01", false},  // a running save's: locked
      {".tovira-ABCDEF", false},  // not a name the writer makes
      {".tovira-abc", false},    {".tovira-abc1234", false},
      {"tovira-abc123", false},  {".tovira-dir001", false},  // a folder
      {".tovira-link01", false},                             // a link, to a file of that form
  };
  for (const Entry& e : entries) put(dir / e.name, "left");
  fs::remove(dir / ".tovira-dir001");
  fs::create_directories(dir / ".tovira-dir001");
  fs::remove(dir / ".tovira-link01");
  fs::create_symlink(".tovira-dead02", dir / ".tovira-link01");
  put(dir / ".tovira-dead02", "left");
  const int busy = ::open((dir / ".tovira-busy01").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(busy, LOCK_EX), 0);
  std::vector<std::string> kept = {".tovira-ABCDEF", ".tovira-abc",    ".tovira-abc1234", ".tovira-busy01",
                                   ".tovira-dir001", ".tovira-link01", "a.png",           "tovira-abc123"};
  if (::geteuid() == 0) {  // another user's is not ours to judge
    put(dir / ".tovira-their1", "left");
    ASSERT_EQ(::chown((dir / ".tovira-their1").c_str(), 65534, 65534), 0);
    kept.push_back(".tovira-their1");
    std::ranges::sort(kept);
  }

  ASSERT_TRUE(write_file_atomically(dir / "a.png", std::string_view("new")));
  ::close(busy);
  EXPECT_EQ(files(), kept);  // .tovira-dead01 and .tovira-dead02 went
  EXPECT_EQ(content(dir / "a.png"), "new");
}

// Where the file system has no unnamed files the temporary has a name from
// the start; the promises are the same.
TEST_F(Temporaries, ANamedTemporaryKeepsTheSamePromises) {
  const auto save = [](const fs::path& path, std::string_view text) {
    return file_detail::write_file_atomically(
        path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
        file_detail::Temporary::Named);
  };
  const fs::path target = dir / "a.png";
  put(target, "a longer old content");
  fs::permissions(target, fs::perms(0640));
  ASSERT_TRUE(save(target, "new"));
  EXPECT_EQ(content(target), "new");
  EXPECT_EQ(fs::status(target).permissions(), fs::perms(0640));
  EXPECT_EQ(files(), std::vector<std::string>{"a.png"});

  // Writes beyond 8 bytes fail (EFBIG), as on a full disk.
  const auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit tiny = saved;
  tiny.rlim_cur = 8;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
  const auto failed = save(target, "more than eight bytes");
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous_handler);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(), std::make_error_code(std::errc::file_too_large).message());
  EXPECT_EQ(content(target), "new");
  EXPECT_EQ(files(), std::vector<std::string>{"a.png"});

  fs::permissions(target, fs::perms(0444));
  const auto read_only = save(target, "x");
  ASSERT_FALSE(read_only);
  EXPECT_EQ(read_only.error().message(), target.string() + " is read-only; save it under another name");
}

}  // namespace
}  // namespace labelprinter
