#include "screen/view.h"

#include "screen/compose.h"
#include "system/detection.h"

namespace tamsel {

namespace {

uint8_t StatusRowClaims = 0;  // the status_claim bits of those asking now

// A window whose visible part reaches the screen's last row. Its shadow
// alone does not count: a window ending one row above shows whole.
bool ReachesStatusRow(const WindowRecord& window) {
  const int top = window.screenRow;
  const int bottom = top + window.height - 1;
  const int left = window.screenColumn;
  const int right = left + window.width - 1;
  return top <= ScreenRows && bottom >= ScreenRows && left <= TextColumns && right >= 1;
}

bool WindowAtStatusRow() {
  for (const WindowRecord* window = ComposeList; window != nullptr; window = window->next) {
    if (ReachesStatusRow(*window)) return true;
  }
  return false;
}

}  // namespace

void ViewInit() {
  StatusRowClaims = 0;
  Sys().SetViewAnchor(ViewAnchor::Top);
}

void KeepStatusRowInSight(bool keep) { ClaimStatusRow(status_claim::Message, keep); }

void ClaimStatusRow(uint8_t claimant, bool claim) {
  StatusRowClaims = static_cast<uint8_t>(claim ? StatusRowClaims | claimant
                                               : StatusRowClaims & ~claimant);
  UpdateView();
}

void UpdateView() {
  const bool bottom = StatusRowClaims != 0 || WindowAtStatusRow();
  Sys().SetViewAnchor(bottom ? ViewAnchor::Bottom : ViewAnchor::Top);
}

}  // namespace tamsel
