/*
 * Gives back the last noted error with its reason, in the system's words unless Note gave its own.
 */
#include "linux/error_note.h"

#include <system_error>

namespace tamsel {

SystemError ErrorNote::Last() const {
  if (error_ == 0) return {};
  return {error_, name_, reason_.empty() ? std::generic_category().message(error_) : reason_};
}

}  // namespace tamsel
