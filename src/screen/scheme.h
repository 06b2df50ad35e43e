// The colour scheme: one table of screen attributes indexed by role.
#pragma once

#include <array>
#include <cstdint>

namespace tamsel {

inline constexpr int SchemeSize = 135;
using SchemeTable = std::array<uint8_t, SchemeSize>;

extern SchemeTable ColourScheme;
extern bool SchemeMono;   // the monochrome defaults were loaded last
extern bool SchemeReady;  // start-up of the module has completed

extern const SchemeTable ColourDefaults;
extern const SchemeTable MonoDefaults;

// Loads the defaults for the display (IsColour) and sets SchemeReady.
void SchemeInit();
// Stores attr at index unless the monochrome defaults are loaded and
// start-up is over.
void SetSchemeEntry(uint8_t index, uint8_t attr);
// back * 16 + fore; an argument above 15 is taken as an attribute and
// replaced by its background (back) or foreground (fore) colour.
uint8_t MakeAttr(uint8_t fore, uint8_t back);
uint8_t ForeOf(uint8_t attr);
uint8_t BackOf(uint8_t attr);

}  // namespace tamsel
