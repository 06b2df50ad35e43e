// A platform whose BIOS services answer from one BiosModel: the display, the
// video memory, the cursor, the shift state and the mouse driver. What
// derives from it supplies the rest: where input comes from and how the
// program waits for it, where the cells go, the clock, sound, the drives and
// files, and the way out.
#pragma once

#include <cstdint>

#include "system/bios_model.h"
#include "system/platform.h"

namespace tamsel {

class BiosPlatform : public Platform {
 public:
  explicit BiosPlatform(DisplaySetup display = DisplaySetup::VgaColour()) : bios_(display) {}

  BiosModel& Bios() { return bios_; }
  const BiosModel& Bios() const { return bios_; }

  uint16_t EquipmentList() override { return bios_.Display().equipment; }

  void SetCursorPosition(uint8_t page, uint8_t row, uint8_t column) override {
    bios_.SetCursorPosition(page, row, column);
  }
  BiosCursor ReadCursor(uint8_t page) override { return bios_.ReadCursor(page); }
  void SetCursorShape(uint8_t start, uint8_t end) override { bios_.SetCursorShape(start, end); }
  VideoState ReadVideoState() override { return bios_.ReadVideoState(); }
  DisplayCombination ReadDisplayCombination() override { return bios_.Display().combination; }
  uint16_t EgaInformation(uint16_t bx) override { return bios_.EgaInformation(bx); }
  uint16_t CharacterHeight() override { return bios_.Display().characterHeight; }
  void SelectBlink(bool blink) override { bios_.SelectBlink(blink); }
  uint8_t TextRows() override { return bios_.TextRows(); }
  void SetViewAnchor(ViewAnchor anchor) override { viewAnchor_ = anchor; }
  // The part of the screen that a display too short for it shows.
  ViewAnchor ShownView() const { return viewAnchor_; }
  uint8_t* VideoMemory() override { return bios_.VideoMemory(); }
  uint8_t* WorkBuffer() override { return bios_.WorkBuffer(); }

  uint16_t ShiftFlags() override { return bios_.ShiftFlags(); }
  void SetShiftFlags(uint16_t flags) override { bios_.SetShiftFlags(flags); }
  uint8_t ExtendedShiftState() override { return bios_.ExtendedShiftState(); }

  bool MouseDriverInstalled() override { return bios_.MouseDriverInstalled(); }
  MouseResetResult MouseReset() override { return bios_.MouseReset(); }
  void MouseShowPointer() override { bios_.MouseShowPointer(); }
  void MouseHidePointer() override { bios_.MouseHidePointer(); }
  MouseState MouseReadState() override { return bios_.MouseReadState(); }
  void MouseSetPosition(uint16_t x, uint16_t y) override { bios_.MouseSetPosition(x, y); }
  MouseButtonData MousePressData(uint16_t button) override { return bios_.MousePressData(button); }
  MouseButtonData MouseReleaseData(uint16_t button) override {
    return bios_.MouseReleaseData(button);
  }
  void MouseSetHorizontalLimits(uint16_t min, uint16_t max) override {
    bios_.MouseSetHorizontalLimits(min, max);
  }
  void MouseSetVerticalLimits(uint16_t min, uint16_t max) override {
    bios_.MouseSetVerticalLimits(min, max);
  }

  void SetTerminationHandler(TerminationHandler handler) override { termination_ = handler; }
  // The handler the program registered for a request to end from outside.
  TerminationHandler Termination() const { return termination_; }

 private:
  BiosModel bios_;
  TerminationHandler termination_ = nullptr;
  ViewAnchor viewAnchor_ = ViewAnchor::Top;
};

}  // namespace tamsel
