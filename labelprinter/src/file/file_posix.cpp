// The file library on POSIX systems: the checked open for reading, saving
// through an unnamed temporary file, and paths as bytes.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "labelprinter/file_write.hpp"
#include "labelprinter/path_text.hpp"
#include "messages.hpp"
#include "platform.hpp"
#include "temporary_name.hpp"
#include "write_detail.hpp"

namespace labelprinter {
namespace {

namespace fs = std::filesystem;
namespace msg = file_messages;
using file_detail::is_temporary_name;
using file_detail::temporary_name;

std::error_code last_error() { return {errno, std::generic_category()}; }

FileError system_failure(std::errc error) { return FileError::from_system(std::make_error_code(error)); }

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

// ---------------------------------------------------------------- reading

// Opening can act (a device arms, a pipe's writer is let go), so the type is
// checked before anything is opened, and the open may then only reach that
// very file: no link followed (the name is resolved already), no terminal
// taken as ours, no wait on a pipe that replaced it meanwhile.
FileResult<Descriptor> file_platform::open_regular(const fs::path& path, std::size_t max_bytes) {
  struct stat before {};
  if (::stat(path.c_str(), &before) != 0) return fail(FileError::from_system(last_error()));
  if (S_ISDIR(before.st_mode)) return fail(system_failure(std::errc::is_a_directory));
  if (!S_ISREG(before.st_mode)) return fail(msg::not_regular());
  if (before.st_size < 0 || static_cast<std::uintmax_t>(before.st_size) > max_bytes)
    return fail(msg::larger_than(max_bytes));
  std::error_code error;
  const fs::path resolved = fs::canonical(path, error);
  if (error) return fail(FileError::from_system(error));
  Descriptor file(::open(resolved.c_str(), O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!file.is_open()) return fail(FileError::from_system(last_error()));
  struct stat after {};
  if (::fstat(file.get(), &after) != 0 || !same_file(after, before)) return fail(msg::replaced_while_opened());
  return file;
}

// ---------------------------------------------------------------- saving

namespace {

constexpr int kMaxLinkHops = 40;  // as many as the kernel follows

// A folder held open only to act inside it: no read permission needed.
#ifdef O_PATH
constexpr int kFolderHandle = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int kFolderHandle = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

// Where a save lands: the folder, held open so that every later step acts in
// the folder that was checked whatever is renamed meanwhile, and the name.
struct Place {
  Descriptor folder;
  fs::path folder_path;  // for messages; empty for the working folder
  std::string name;
};

// The rule of fs.protected_symlinks, kept whatever the system's setting: in a
// sticky folder anybody may write to (/tmp), a link planted by another user
// could send the save to any file the saver may write, so only links of the
// saver or of the folder's owner are followed there.
bool may_follow(int folder, const struct stat& link) {
  struct stat info {};
  if (::fstat(folder, &info) != 0) return false;
  const bool shared = (info.st_mode & S_ISVTX) != 0 && (info.st_mode & S_IWOTH) != 0;
  return !shared || link.st_uid == ::geteuid() || link.st_uid == info.st_uid;
}

FileResult<std::string> read_link(int folder, const std::string& name) {
  std::string target(256, '\0');
  for (;;) {
    const auto length = ::readlinkat(folder, name.c_str(), target.data(), target.size());
    if (length < 0) return fail(FileError::from_system(last_error()));
    if (static_cast<std::size_t>(length) < target.size()) {
      target.resize(static_cast<std::size_t>(length));
      return target;
    }
    target.resize(target.size() * 2);
  }
}

std::deque<std::string> parts_of(const fs::path& path) {
  std::deque<std::string> parts;
  for (const fs::path& part : path.relative_path()) parts.push_back(part.native());
  return parts;
}

// Walks `path` one name at a time from open folders, resolving each symbolic
// link on the way (in the folders and in the final name) under may_follow,
// up to the folder the file is (or will be) in.
FileResult<Place> locate(const fs::path& path) {
  if (path.empty()) return fail(system_failure(std::errc::no_such_file_or_directory));
  Place place;
  const auto start_at = [&place](bool root) -> FileResult<void> {
    place.folder = Descriptor(::open(root ? "/" : ".", kFolderHandle));
    place.folder_path = root ? fs::path("/") : fs::path();
    if (!place.folder.is_open()) return fail(msg::cannot_create_in(place.folder_path, last_error()));
    return {};
  };
  if (auto started = start_at(path.is_absolute()); !started) return fail(started.error());

  std::deque<std::string> pending = parts_of(path);
  int hops = 0;
  while (!pending.empty()) {
    const std::string part = std::move(pending.front());
    pending.pop_front();
    const bool last = pending.empty();
    if (part.empty() || part == "." || part == "..") {
      if (last) break;  // names a folder
      if (part == "..") {
        Descriptor up(::openat(place.folder.get(), "..", kFolderHandle));
        if (!up.is_open()) return fail(msg::cannot_create_in(place.folder_path / "..", last_error()));
        place.folder = std::move(up);
        if (place.folder_path.has_filename() && place.folder_path.filename() != "..") {
          place.folder_path = place.folder_path.parent_path();
        } else if (place.folder_path != "/") {
          place.folder_path /= "..";
        }
      }
      continue;
    }

    struct stat info {};
    if (::fstatat(place.folder.get(), part.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      const std::error_code error = last_error();
      if (last && error == std::errc::no_such_file_or_directory) {
        place.name = part;
        return place;
      }
      // The folder the file was to go in, as far as it was named.
      fs::path meant = place.folder_path;
      if (!last) {
        meant /= part;
        for (std::size_t i = 0; i + 1 < pending.size(); ++i) meant /= pending[i];
      }
      return fail(msg::cannot_create_in(meant, error));
    }

    if (S_ISLNK(info.st_mode)) {
      if (++hops > kMaxLinkHops) return fail(system_failure(std::errc::too_many_symbolic_link_levels));
      if (!may_follow(place.folder.get(), info))
        return fail(msg::untrusted_link(place.folder_path / part, place.folder_path));
      auto target = read_link(place.folder.get(), part);
      if (!target) return fail(target.error());
      const fs::path leads_to(*target);
      if (leads_to.is_absolute()) {
        if (auto restarted = start_at(true); !restarted) return fail(restarted.error());
      }
      const std::deque<std::string> more = parts_of(leads_to);
      pending.insert(pending.begin(), more.begin(), more.end());
      continue;
    }
    if (last) {
      place.name = part;
      return place;
    }
    if (!S_ISDIR(info.st_mode))
      return fail(msg::cannot_create_in(place.folder_path / part, std::make_error_code(std::errc::not_a_directory)));
    Descriptor next(::openat(place.folder.get(), part.c_str(), kFolderHandle | O_NOFOLLOW));
    if (!next.is_open()) return fail(msg::cannot_create_in(place.folder_path / part, last_error()));
    place.folder = std::move(next);
    place.folder_path /= part;
  }
  return fail(msg::target_is_folder(path));
}

// As a shell or an editor would judge it: a file nobody may write, or one
// this user may not write, is not replaced.
bool is_read_only(int folder, const std::string& name, const struct stat& info) {
  if ((info.st_mode & 0222) == 0) return true;
  return ::faccessat(folder, name.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES;
}

// A temporary of a save killed midway: one of ours by its name and owner,
// that no running save holds locked. Each save locks its temporary before
// the temporary has a name, or else checks after locking that the name is
// still its own, so a lock taken here only ever finds the dead.
void remove_if_stale(int folder, const char* name) {
  struct stat named {};
  if (::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode) ||
      named.st_uid != ::geteuid())
    return;
  Descriptor file(::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!file.is_open())
    file = Descriptor(::openat(folder, name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat opened {};
  if (!file.is_open() || ::fstat(file.get(), &opened) != 0 || !same_file(opened, named)) return;
  if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) return;  // a save at work
  if (::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && same_file(named, opened))
    (void)::unlinkat(folder, name, 0);
}

void remove_stale_temporaries(int folder, int listing) {
  const int copy = ::fcntl(listing, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return;
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(copy), &::closedir);
  if (!dir) {
    ::close(copy);
    return;
  }
  std::vector<std::string> stale;
  while (const dirent* entry = ::readdir(dir.get())) {
    if (is_temporary_name(entry->d_name)) stale.emplace_back(entry->d_name);
  }
  for (const std::string& name : stale) remove_if_stale(folder, name.c_str());
}

struct Temporary {
  Descriptor file;
  std::string name;  // empty while the file has none
};

// An unnamed file in the folder, or nothing where the file system has none.
FileResult<std::optional<Descriptor>> create_unnamed([[maybe_unused]] const Place& place) {
#ifdef O_TMPFILE
  Descriptor file(::openat(place.folder.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));  // less the umask
  if (file.is_open()) {
    // Nobody else can reach it yet; the lock marks it as at work once named.
    (void)::flock(file.get(), LOCK_EX);
    return std::optional<Descriptor>(std::move(file));
  }
  // EOPNOTSUPP: the file system has none; EISDIR, EINVAL: the kernel has none.
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
    return fail(msg::cannot_create_in(place.folder_path, last_error()));
#endif
  return std::optional<Descriptor>();
}

FileResult<Temporary> create_named(const Place& place) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::string name = temporary_name();
    Descriptor file(::openat(place.folder.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!file.is_open()) {
      if (errno == EEXIST) continue;
      return fail(msg::cannot_create_in(place.folder_path, last_error()));
    }
    // Another save may have found it between the create and the lock and
    // taken it for a dead one's: then it is locked or gone, and a new name is
    // taken. File systems without locks give no lock to anyone.
    if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) continue;
    struct stat opened {
    }, named{};
    if (::fstat(file.get(), &opened) != 0 ||
        ::fstatat(place.folder.get(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !same_file(opened, named))
      continue;
    return Temporary{std::move(file), std::move(name)};
  }
  return fail(msg::cannot_create_in(place.folder_path, std::make_error_code(std::errc::file_exists)));
}

// Gives the unnamed file a name in the folder, for the rename.
std::error_code name_unnamed(int file, int folder, const std::string& name) {
  if (::linkat(file, "", folder, name.c_str(), AT_EMPTY_PATH) == 0) return {};
  // Without CAP_DAC_READ_SEARCH the kernel refuses AT_EMPTY_PATH; the file's
  // /proc entry reaches it as well.
  const std::string proc = "/proc/self/fd/" + std::to_string(file);
  if (::linkat(AT_FDCWD, proc.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return {};
  return last_error();
}

// The new content takes the old file's place with its mode and owner: a file
// kept private stays private. Only root may give a file away; for anyone
// else the group is kept where possible, and set-ID bits are not carried to
// a file of a new owner.
FileResult<void> keep_mode_and_owner(int file, const struct stat& old) {
  bool owner_kept = true;
  if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid()) && ::fchown(file, old.st_uid, old.st_gid) != 0) {
    owner_kept = false;
    (void)::fchown(file, static_cast<uid_t>(-1), old.st_gid);
  }
  if (::fchmod(file, old.st_mode & (owner_kept ? 07777 : 0777)) != 0) return fail(FileError::from_system(last_error()));
  return {};
}

FileResult<void> save(const fs::path& path, std::span<const std::uint8_t> bytes, file_detail::Temporary kind) {
  auto located = locate(path);
  if (!located) return fail(located.error());
  const Place& place = *located;
  const int folder = place.folder.get();
  const fs::path target = place.folder_path / place.name;

  struct stat old {};
  const bool exists = ::fstatat(folder, place.name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
  if (!exists && errno != ENOENT) return fail(msg::cannot_create_in(place.folder_path, last_error()));
  if (exists) {
    if (S_ISDIR(old.st_mode)) return fail(msg::target_is_folder(target));
    // A pipe, a device, or a link put there since the walk: never written.
    if (!S_ISREG(old.st_mode)) return fail(msg::target_not_regular(target));
    if (is_read_only(folder, place.name, old)) return fail(msg::target_read_only(target));
  }

  // A folder this user may not read (mode 0333) is neither listed nor
  // flushed: the save goes on without either.
  Descriptor readable(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (readable.is_open()) remove_stale_temporaries(folder, readable.get());

  Temporary temp;
  if (kind == file_detail::Temporary::Unnamed) {
    auto unnamed = create_unnamed(place);
    if (!unnamed) return fail(unnamed.error());
    if (*unnamed) temp.file = std::move(**unnamed);
  }
  if (!temp.file.is_open()) {
    auto named = create_named(place);
    if (!named) return fail(named.error());
    temp = std::move(*named);
  }
  const auto discard = [&](FileError error) {
    if (!temp.name.empty()) (void)::unlinkat(folder, temp.name.c_str(), 0);
    (void)temp.file.close();
    return fail(std::move(error));
  };

  if (exists) {
    if (auto kept = keep_mode_and_owner(temp.file.get(), old); !kept) return discard(kept.error());
  }
  if (auto error = temp.file.write_all(bytes)) return discard(FileError::from_system(error));
  if (::fsync(temp.file.get()) != 0) return discard(FileError::from_system(last_error()));
  for (int attempt = 0; temp.name.empty(); ++attempt) {
    std::string name = temporary_name();
    const std::error_code error = name_unnamed(temp.file.get(), folder, name);
    if (!error) {
      temp.name = std::move(name);
    } else if (error != std::errc::file_exists) {
      // No way to name it here (no /proc): a named temporary instead.
      (void)temp.file.close();
      return save(path, bytes, file_detail::Temporary::Named);
    } else if (attempt == 15) {
      return discard(msg::cannot_create_in(place.folder_path, error));
    }
  }
  // The file stays open (and locked) until it holds the target's name, so no
  // other save takes it for a dead one's.
  if (::renameat(folder, temp.name.c_str(), folder, place.name.c_str()) != 0)
    return discard(msg::cannot_replace(target, last_error()));
  // Its data reached the disk with the fsync above; nothing is left to fail.
  (void)temp.file.close();
  // The rename is an entry in the folder: flushing the folder makes it
  // survive a power cut. Saved either way.
  if (readable.is_open()) (void)::fsync(readable.get());
  return {};
}

}  // namespace

FileResult<void> file_detail::write_file_atomically(const fs::path& path, std::span<const std::uint8_t> bytes,
                                                    Temporary temporary) {
  return save(path, bytes, temporary);
}

FileResult<void> write_file_atomically(const fs::path& path, std::span<const std::uint8_t> bytes) {
  return save(path, bytes, file_detail::Temporary::Unnamed);
}

// ---------------------------------------------------------------- path text

// POSIX paths are bytes; the program's text is UTF-8 bytes.
fs::path path_from_utf8(std::string_view utf8) { return fs::path(utf8); }

std::string path_to_utf8(const fs::path& path) { return path.native(); }

}  // namespace labelprinter
