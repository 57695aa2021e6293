// Saving a file whole or not at all.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

#include "labelprinter/file_error.hpp"

namespace labelprinter {

// Replaces the content of `path` with `bytes`. What it promises:
//
// On success the name holds exactly `bytes`, on the disk: the new file is
// flushed before it is renamed over the old one, and the folder is flushed
// after the rename (on Windows the move writes through). A folder that cannot
// be opened for that flush (mode 0333) is not flushed and the save still
// succeeds: the new content is in place, only its survival of a power cut
// right after is not assured.
//
// On failure the old file is untouched: same bytes, mode and owner. An
// existing file is never written in place, whatever the folder allows.
//
// Nothing is left beside the file. On Linux the content goes to an unnamed
// file (O_TMPFILE) that gets a name, ".tovira-" and six letters or digits,
// only for the moment between linking it into the folder and the rename;
// where the file system offers no unnamed files, and on Windows, it is written
// under that name. A save killed while such a name exists leaves it behind;
// the next save into that folder removes every one that the saving user owns
// and no running save holds (each save locks its own).
//
// Refused before anything is written, with these messages:
//  - "PATH is a folder"; "PATH is not a regular file" for a pipe, device or
//    socket, which is never opened (a pipe would block the caller);
//  - "PATH is read-only; save it under another name" when the file has no
//    write permission at all or the saver may not write it, as a shell or an
//    editor would refuse, root included for a file with no write bit;
//  - "cannot create a file in FOLDER: REASON; save it in another folder" where
//    the folder takes no new file (permissions, a read-only or immutable
//    folder), and "cannot create a file in FOLDER: REASON" otherwise (e.g. the
//    folder does not exist: folders are not created);
//  - "PATH is a link another user made in the shared folder FOLDER; it is not
//    followed": see links below.
// Other failures carry the system's text ("No space left on device", "File too
// large").
//
// Links: each symbolic link on the way, in the folders and in the name, is
// followed, and the final file is replaced in its own folder; the links stay
// links, and a link to a missing file makes that file. As with the kernel's
// fs.protected_symlinks, whether or not it is on, a link in a sticky,
// world-writable folder (such as /tmp) is followed only when the saver or the
// folder's owner owns it. On Windows links are followed without that rule.
//
// Mode and owner: the new content keeps the old file's mode, owner and group.
// Where the saver may not give a file away (only root may), the saver owns the
// new file, the group is kept where the saver belongs to it, and set-user-ID
// and set-group-ID bits are dropped. A new file gets 0666 less the umask.
//
// Blocks the caller until the disk has the data: can take long on a slow
// disk. Two saves of one file at once each land whole; the later rename wins.
[[nodiscard]] FileResult<void> write_file_atomically(const std::filesystem::path& path,
                                                     std::span<const std::uint8_t> bytes);

[[nodiscard]] inline FileResult<void> write_file_atomically(const std::filesystem::path& path, std::string_view text) {
  return write_file_atomically(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace labelprinter
