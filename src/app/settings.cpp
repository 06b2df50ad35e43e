/*
 * Fills the colour words of the settings record, either from the settings file or from a default
 * table chosen for a colour or monochrome display. Keeps the progress-bar scheme entries in step
 * with that record. SetDialogColours writes the scheme entries the message boxes draw with, and
 * DrawBackground draws the frame and then selects the normal dialog colours. Everything here reads
 * Settings, so it must already point at a record.
 */
#include "app/settings.h"

#include "app/state.h"
#include "screen/boxes.h"
#include "screen/scheme.h"
#include "system/detection.h"
#include "system/platform.h"
#include "system/utilities.h"

namespace tamsel {

namespace {

// offset is the colour word's place in the record. colour is the value used on a colour display,
// and mono the value used on a monochrome one.
struct ColourDefault {
  size_t offset;
  uint16_t colour;
  uint16_t mono;
};

// Only the seven words from offset 0 to 13 are written. SetWord writes a whole word, so each high
// byte becomes 0. For example, Panel on a colour display gives the bytes 0x70, 0x00.
constexpr ColourDefault Defaults[] = {
    {settings::Panel, 0x70, 0x07},     {settings::Box, 0x7F, 0x0F},
    {settings::Accent, 0x4E, 0x70},    {settings::Highlight, 0x74, 0x0F},
    {settings::Title, 0x70, 0x07},     {settings::Select, 0x4F, 0x70},
    {settings::Back, 0x1F, 0x07},
};

// The progress bars draw with entries 1 (filled), 2 (empty) and 3 (percent).
void SetBarEntries() {
  SetSchemeEntry(scheme::BarFilled, Settings->TitleColour());
  SetSchemeEntry(scheme::BarEmpty, Settings->TitleColour());
  SetSchemeEntry(scheme::BarPercent, Settings->HighlightColour());
}

}  // namespace

void DefaultColours() {
  const bool colour = IsColour();
  for (const ColourDefault& d : Defaults) {
    Settings->SetWord(d.offset, colour ? d.colour : d.mono);
  }
  // The bar entries read the record, so they are set only after the words are written.
  SetBarEntries();
}

void LoadSettings() {
  if (!FileExists(SettingsFileName)) {
    DefaultColours();
    return;
  }
  // Opened for reading and writing as the parent opens it, so a file that
  // cannot be written is not used either. Nothing is ever written back.
  FileHandle file = Sys().FileOpen(SettingsFileName, settings::RecordSize, FileAccess::ReadWrite);
  // One record of RecordSize bytes is read straight into the record's bytes.
  if (file != 0) Sys().BlockRead(file, Settings->bytes.data(), 1, nullptr);
  // A pending I/O error or a failed open replaces the colour words with the defaults.
  if (Sys().TakeIoResult() != 0 || file == 0) DefaultColours();
  if (file != 0) Sys().FileClose(file);
  // The close's result is taken and dropped, so it cannot surface in a later CheckIo.
  Sys().TakeIoResult();
  // This is needed on the path where the file was read; on the default path it repeats what
  // DefaultColours already did.
  SetBarEntries();
}

void SetDialogColours(uint8_t mode) {
  SetSchemeEntry(scheme::DialogHighlight, Settings->HighlightColour());
  if (IsColour()) {
    SetSchemeEntry(scheme::FocusedButton, 0x2F);
    SetSchemeEntry(scheme::FocusedHotKey, 0x2E);
    SetSchemeEntry(scheme::Button, 0x4F);
    SetSchemeEntry(scheme::ButtonHotKey, 0x4E);
  } else {
    SetSchemeEntry(scheme::FocusedButton, 0x0F);
    SetSchemeEntry(scheme::FocusedHotKey, 0x0E);
    SetSchemeEntry(scheme::Button, 0x70);
    SetSchemeEntry(scheme::ButtonHotKey, 0x7F);
  }
  if (mode == NormalDialogs) {
    SetSchemeEntry(scheme::DialogFrame, Settings->PanelColour());
    SetSchemeEntry(scheme::DialogFrameEdge, Settings->BoxColour());
    SetSchemeEntry(scheme::DialogTitle, Settings->AccentColour());
    SetSchemeEntry(scheme::DialogText, Settings->TitleColour());
  } else if (mode == ErrorDialogs) {
    SetSchemeEntry(scheme::DialogFrame, 0x47);
    SetSchemeEntry(scheme::DialogFrameEdge, 0x4F);
    SetSchemeEntry(scheme::DialogTitle, 0x4F);
    SetSchemeEntry(scheme::DialogText, 0x4E);
    SetSchemeEntry(scheme::FocusedButton, 0x2F);
    SetSchemeEntry(scheme::FocusedHotKey, 0x2E);
    SetSchemeEntry(scheme::Button, 0x70);
    SetSchemeEntry(scheme::ButtonHotKey, 0x74);
  }
}

void DrawBackground() {
  DrawBox(1, 2, 80, 24, Settings->BackColour(), box::Single);
  SetDialogColours(NormalDialogs);
}

}  // namespace tamsel
