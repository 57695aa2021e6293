// Links in a sticky, world-writable folder such as /tmp: anybody may plant
// one there, so a save follows only links of the saver or of the folder's
// owner, as the kernel does with fs.protected_symlinks on (the test does not
// depend on the setting: this machine may have it off).
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include "labelprinter/file_write.hpp"
#include "scratch.hpp"

namespace labelprinter {
namespace {

using namespace file_test;
using namespace std::chrono_literals;

using SharedFolderLinks = ScratchFolder;

constexpr uid_t kNobody = 65534;
constexpr uid_t kStranger = 54321;  // no account: owns the shared folder in one case

fs::path shared_folder(const fs::path& at, uid_t owner, fs::perms mode = fs::perms(01777)) {
  fs::create_directories(at);
  if (::geteuid() == 0) {
    EXPECT_EQ(::chown(at.c_str(), owner, owner), 0);
  }
  fs::permissions(at, mode);
  return at;
}

void plant_link(const fs::path& target, const fs::path& link, uid_t owner) {
  fs::create_symlink(target, link);
  if (::geteuid() == 0) {
    EXPECT_EQ(::lchown(link.c_str(), owner, owner), 0);
  }
}

TEST_F(SharedFolderLinks, OnlyTheSaversOrTheFolderOwnersLinksAreFollowed) {
  const uid_t me = ::geteuid();
  // Links the rule lets through, for anyone: the saver's own in a shared
  // folder, anybody's where the folder is not both sticky and writable by all.
  {
    const fs::path shared = shared_folder(dir / "shared", me);
    put(dir / "mine.txt", "old");
    plant_link(dir / "mine.txt", shared / "mine.png", me);
    ASSERT_TRUE(write_file_atomically(shared / "mine.png", std::string_view("new")));
    EXPECT_EQ(content(dir / "mine.txt"), "new");
    EXPECT_TRUE(fs::is_symlink(shared / "mine.png"));
  }
  if (me != 0) {
    GTEST_SKIP() << "only root can plant a link owned by another user; the ordinary run (as root) checks that "
                    "such links are refused";
  }
  for (const fs::perms mode : {fs::perms(0777), fs::perms(01775)}) {
    const fs::path open = shared_folder(dir / ("open-" + std::to_string(static_cast<int>(mode))), 0, mode);
    put(dir / "followed.txt", "old");
    plant_link(dir / "followed.txt", open / "theirs.png", kNobody);
    ASSERT_TRUE(write_file_atomically(open / "theirs.png", std::string_view("new")));
    EXPECT_EQ(content(dir / "followed.txt"), "new");
  }
  {
    // The folder's owner's link, followed though neither the saver's.
    const fs::path owned = shared_folder(dir / "nobodys", kNobody);
    put(dir / "owner.txt", "old");
    plant_link(dir / "owner.txt", owned / "owner.png", kNobody);
    ASSERT_TRUE(write_file_atomically(owned / "owner.png", std::string_view("new")));
    EXPECT_EQ(content(dir / "owner.txt"), "new");
  }

  // Root saves through nobody's link in root's /tmp-like folder: refused, and
  // root's file is untouched. Also as a folder on the way.
  const fs::path shared = shared_folder(dir / "tmp", 0);
  fs::create_directories(dir / "root");
  put(dir / "root" / "secret.txt", "root's");
  plant_link(dir / "root" / "secret.txt", shared / "label.png", kNobody);
  plant_link(dir / "root", shared / "folder", kNobody);
  struct Case {
    fs::path path;
    fs::path link;
  };
  for (const Case& c :
       {Case{shared / "label.png", shared / "label.png"}, Case{shared / "folder" / "secret.txt", shared / "folder"}}) {
    const auto saved = write_file_atomically(c.path, std::string_view("planted"));
    ASSERT_FALSE(saved) << c.path;
    EXPECT_EQ(saved.error().message(), c.link.string() + " is a link another user made in the shared folder " +
                                           shared.string() + "; it is not followed");
  }
  EXPECT_EQ(content(dir / "root" / "secret.txt"), "root's");
  EXPECT_EQ(names_in(dir / "root"), std::vector<std::string>{"secret.txt"});

  // The reverse: nobody saves through root's link in a shared folder of a
  // third user, to a file nobody may write (mode 0666) but did not choose.
  const fs::path strangers = shared_folder(dir / "strangers", kStranger);
  put(dir / "root" / "open.txt", "root's");
  fs::permissions(dir / "root" / "open.txt", fs::perms(0666));
  plant_link(dir / "root" / "open.txt", strangers / "label.png", 0);
  const ChildOutcome as_nobody = run_in_child(
      [&](int out) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) return 2;
        const auto saved = write_file_atomically(strangers / "label.png", std::string_view("planted"));
        report(out, saved ? std::string("saved") : saved.error().message());
        return 0;
      },
      10s);
  ASSERT_TRUE(as_nobody.finished);
  ASSERT_EQ(as_nobody.exit_code, 0) << "cannot become nobody";
  EXPECT_EQ(as_nobody.report, (strangers / "label.png").string() +
                                  " is a link another user made in the shared folder " + strangers.string() +
                                  "; it is not followed");
  EXPECT_EQ(content(dir / "root" / "open.txt"), "root's");
}

}  // namespace
}  // namespace labelprinter
