// Saves that do not finish: a full disk, and kill -9 at random moments. The
// target must hold all of one content, never a mix, and no temporary may
// stay behind. Each test prints its figures.
#include <sched.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <random>

#include "labelprinter/file_write.hpp"
#include "scratch.hpp"
#include "write_detail.hpp"

namespace labelprinter {
namespace {

using namespace file_test;
using namespace std::chrono_literals;
using file_detail::Temporary;

using SaveInterrupted = ScratchFolder;

FileResult<void> save(const fs::path& path, std::string_view text, Temporary temporary) {
  return file_detail::write_file_atomically(
      path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), temporary);
}

const char* name_of(Temporary temporary) { return temporary == Temporary::Unnamed ? "unnamed" : "named"; }

std::size_t strays_in(const fs::path& folder, const std::string& target) {
  std::size_t strays = 0;
  for (const std::string& name : names_in(folder)) strays += name != target;
  return strays;
}

bool write_text(const char* path, const std::string& text) {
  const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool done = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  return done;
}

// In a child process: a tmpfs of `bytes` at `at`, in a mount namespace of
// the child's own (and, for a user who is not root, a user namespace in
// which it may mount). Empty on success, else why not.
std::string mount_private_tmpfs(const fs::path& at, std::size_t bytes) {
  if (::geteuid() != 0) {
    const std::string uid = std::to_string(::geteuid()), gid = std::to_string(::getegid());
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return std::string("unshare: ") + std::strerror(errno);
    if (!write_text("/proc/self/setgroups", "deny") || !write_text("/proc/self/uid_map", "0 " + uid + " 1") ||
        !write_text("/proc/self/gid_map", "0 " + gid + " 1"))
      return "cannot map the user";
  } else if (::unshare(CLONE_NEWNS) != 0) {
    return std::string("unshare: ") + std::strerror(errno);
  }
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    return std::string("private mounts: ") + std::strerror(errno);
  const std::string options = "size=" + std::to_string(bytes);
  if (::mount("tovira-file-test", at.c_str(), "tmpfs", 0, options.c_str()) != 0)
    return std::string("mount: ") + std::strerror(errno);
  return {};
}

std::uint64_t free_bytes(const fs::path& folder) {
  struct statvfs info {};
  return ::statvfs(folder.c_str(), &info) == 0 ? std::uint64_t{info.f_bfree} * info.f_frsize : 0;
}

// Saves of growing size over one target on a small disk: each either lands
// whole or fails and leaves the old content, no temporary and no space taken.
// Where no tmpfs can be mounted, a file size limit fails the writes instead
// (EFBIG for ENOSPC: the same path through the writer).
TEST_F(SaveInterrupted, AFullDiskNeverDamagesTheTargetNorLeavesATemporary) {
  constexpr std::size_t kDisk = 256 << 10;
  const fs::path disk = dir / "disk";
  fs::create_directories(disk);
  const ChildOutcome outcome = run_in_child(
      [&](int out) {
        const std::string no_mount = mount_private_tmpfs(disk, kDisk);
        std::string how = "tmpfs of " + std::to_string(kDisk >> 10) + " KiB, ENOSPC";
        std::error_code expected = std::make_error_code(std::errc::no_space_on_device);
        if (!no_mount.empty()) {
          std::signal(SIGXFSZ, SIG_IGN);
          const rlimit limit{kDisk, kDisk};
          if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
          how = "no tmpfs (" + no_mount + "): RLIMIT_FSIZE of " + std::to_string(kDisk >> 10) + " KiB, EFBIG";
          expected = std::make_error_code(std::errc::file_too_large);
        }
        for (const Temporary kind : {Temporary::Unnamed, Temporary::Named}) {
          const fs::path target = disk / "label.png";
          std::string current(96 << 10, 'o');
          put(target, current);
          int saved = 0, refused = 0;
          for (std::size_t size = 8 << 10, round = 0; size <= 320 << 10; size += 8 << 10, ++round) {
            const std::string next(size, static_cast<char>('a' + round % 26));
            const std::uint64_t free_before = free_bytes(disk);
            const auto result = save(target, next, kind);
            if (result) {
              current = next;
              ++saved;
            } else if (result.error().message() != expected.message()) {
              report(out, "size " + std::to_string(size) + ": " + result.error().message());
              return 1;
            } else {
              ++refused;
              if (free_bytes(disk) != free_before) {
                report(out, "size " + std::to_string(size) + ": a failed save kept disk space");
                return 1;
              }
            }
            if (content(target) != current) {
              report(out, "size " + std::to_string(size) + ": the target is damaged");
              return 1;
            }
            if (strays_in(disk, "label.png") != 0) {
              report(out, "size " + std::to_string(size) + ": a temporary was left");
              return 1;
            }
          }
          report(out, std::string(name_of(kind)) + " temporary, " + how + ": " + std::to_string(saved + refused) +
                          " saves of 8 to 320 KiB over a 96 KiB file, " + std::to_string(saved) + " saved, " +
                          std::to_string(refused) + " refused, 0 damaged targets, 0 temporaries left\n");
          if (refused == 0 || saved == 0) return 1;
        }
        return 0;
      },
      60s);
  ASSERT_TRUE(outcome.finished);
  EXPECT_EQ(outcome.exit_code, 0) << outcome.report;
  std::printf("%s", outcome.report.c_str());
}

// A save killed at a random moment, 200 times for each kind of temporary:
// the target holds one whole content each time, and a temporary that a kill
// left (only possible between naming it and the rename) never outlives the
// next save.
TEST_F(SaveInterrupted, KillingSavesLeavesAWholeTargetAndNoTemporary) {
  constexpr int kRounds = 200;
  constexpr std::size_t kBytes = 256 << 10;
  const std::string old_content(kBytes - 4096, 'o'), a(kBytes, 'a'), b(kBytes + 4096, 'b');
  const fs::path target = dir / "label.png";
  // Saves begun and finished by the child, to tell how many kills hit a save.
  auto* counters = static_cast<std::atomic<int>*>(
      ::mmap(nullptr, 2 * sizeof(std::atomic<int>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(counters, MAP_FAILED);
  // Kills spread over the first two or three saves of each child: the delay
  // is drawn up to two and a half times what one save takes here.
  put(target, old_content);
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(save(target, a, Temporary::Unnamed));
  const auto one_save =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<std::int64_t> delay_us(0, one_save.count() * 5 / 2);

  for (const Temporary kind : {Temporary::Unnamed, Temporary::Named}) {
    put(target, old_content);
    int whole_old = 0, whole_a = 0, whole_b = 0, damaged = 0, mid_save = 0;
    std::size_t strays_seen = 0, most_strays = 0;
    for (int round = 0; round < kRounds; ++round) {
      counters[0] = 0;
      counters[1] = 0;
      const pid_t pid = ::fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        for (int i = 0;; ++i) {
          ++counters[0];
          (void)save(target, i % 2 == 0 ? a : b, kind);
          ++counters[1];
        }
      }
      std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
      mid_save += counters[0] != counters[1];
      const std::string now = content(target);
      whole_old += now == old_content;
      whole_a += now == a;
      whole_b += now == b;
      damaged += now != old_content && now != a && now != b;
      const std::size_t strays = strays_in(dir, "label.png");
      strays_seen += strays;
      most_strays = std::max(most_strays, strays);
    }
    const bool saved_after = save(target, a, kind).has_value();
    const std::size_t strays_after = strays_in(dir, "label.png");
    std::printf(
        "%s temporary: %d rounds of kill -9 during saves of %zu and %zu bytes (one save: %lld us), %d kills "
        "mid-save; target "
        "whole old %d, whole A %d, whole B %d, damaged %d; temporaries seen right after a kill %zu (at most "
        "%zu at once), after the next save %zu\n",
        name_of(kind), kRounds, a.size(), b.size(), static_cast<long long>(one_save.count()), mid_save, whole_old,
        whole_a, whole_b, damaged, strays_seen, most_strays, strays_after);
    EXPECT_TRUE(saved_after) << name_of(kind);
    EXPECT_EQ(damaged, 0) << name_of(kind);
    EXPECT_LE(most_strays, 1u) << name_of(kind) << ": temporaries of killed saves pile up";
    EXPECT_EQ(strays_after, 0u) << name_of(kind);
    EXPECT_GT(mid_save, 0) << "no kill hit a save: the test proved nothing";
  }
  ::munmap(counters, 2 * sizeof(std::atomic<int>));
}

}  // namespace
}  // namespace labelprinter
