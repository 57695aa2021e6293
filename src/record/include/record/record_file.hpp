// Keeping a child's record in a file the parent chooses. Saving replaces the
// file whole or not at all; opening reads at most kMaxRecordBytes, so a large
// file chosen by mistake is refused without being read whole.
#pragma once

#include <filesystem>

#include "form/child_info.hpp"
#include "record/record_error.hpp"
#include "record/record_format.hpp"

namespace tovira {

// Writes encode_record(info) to `path`. Besides the encoding's refusals:
// "Could not save the record: REASON." with the file library's reason
// (e.g. "/home/ana/kid.txt is read-only; save it under another name").
[[nodiscard]] RecordResult<void> save_record(const std::filesystem::path& path, const ChildInfo& info);

// The record in `path`. Besides the decoding's refusals: "Could not open the
// file: REASON." with the system's reason (e.g. "No such file or directory").
// The caller's record is untouched either way; replace it only on success.
[[nodiscard]] RecordResult<ChildInfo> open_record(const std::filesystem::path& path);

}  // namespace tovira
