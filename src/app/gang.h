// Gang writing: the image written onto several target drives at once. Each
// drive of the gang has a worker thread of its own for its transfers; the
// screen, the keys and every box stay in the interface thread, which draws
// what the workers report.
#pragma once

#include <cstdint>
#include <string>

namespace tamsel {

// Whether target drives were named to be written together.
bool GangInUse();
// How many drives the gang has.
uint8_t GangSize();

// One round over the first `drives` drives of the gang: one prompt for
// blank diskettes in all of them, a check of each (empty, the source,
// another size, holding files), then every accepted drive written at once
// and read back when asked. After the round one box lists the drives that
// failed: Retry writes them again, Ignore counts those begun as incomplete,
// Abort ends the run.
void GangRound(uint8_t drives);

// The way out of a run cut short (Abort, quit, a signal): the workers stop
// after the transfer they are in, and every drive begun and not yet counted
// is counted and logged: as the copy it made when it had finished, else as
// incomplete. True when there was one.
bool CountGangCutShort();

// Forgets the gang of an earlier run in the same process, its workers ended.
void ResetGang();

// What each drive of the gang came to, a line each, for the exit report;
// empty without a gang.
std::string GangReport();

}  // namespace tamsel
