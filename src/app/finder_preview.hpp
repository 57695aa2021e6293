// What the finder's mail app shows for the link the QR code carries, kept
// beside the code: decoded from the link itself, once per link, so the parent
// reads exactly what a scan opens. No GUI here; the QR panel draws it.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "mailto/finder_view.hpp"

namespace tovira {

// The recipient a link without the family's e-mail has carried since before
// that field existed: no mailbox anyone reads.
inline constexpr std::string_view kPlaceholderRecipient = "pd";

inline constexpr std::string_view kNoRecipientNote =
    "No one reads this address: the finder's message has no recipient until the family e-mail is filled in.";

class FinderPreview {
 public:
  using Message = std::expected<FinderMessage, std::string>;

  // The message for `payload`, decoded again only when the link differs from
  // the last one; nullptr while there is no link.
  const Message* message_for(const std::optional<std::string>& payload);

  // How many links were decoded so far (to check the once-per-link rule).
  std::uint64_t decodes() const { return decodes_; }

 private:
  std::string link_;
  std::optional<Message> message_;
  std::uint64_t decodes_ = 0;
};

// Whether the message goes to someone: not to no one, nor only to the
// placeholder recipient.
bool has_real_recipient(const FinderMessage& message);

}  // namespace tovira
