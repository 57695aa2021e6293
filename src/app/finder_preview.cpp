/*
 * Keeps the last link's decoded result, errors included, and tells real recipients from the
 * placeholder.
 */
#include "app/finder_preview.hpp"

namespace tovira {

const FinderPreview::Message* FinderPreview::message_for(const std::optional<std::string>& payload) {
  if (!payload) {
    message_.reset();
    link_.clear();
    return nullptr;
  }
  // An empty payload equals the cleared link_, so only the message_ test gets it decoded.
  if (!message_ || *payload != link_) {
    link_ = *payload;
    message_ = read_mailto(link_);
    ++decodes_;
  }
  // Points into message_, so a later call can overwrite or destroy the result.
  return &*message_;
}

bool has_real_recipient(const FinderMessage& message) {
  return !message.to.empty() && message.to != kPlaceholderRecipient;
}

}  // namespace tovira
