#pragma once

// The application-wide hourglass of an update: set when the update starts, taken back by
// whichever part ends or aborts it. Setting or restoring twice is harmless.
namespace BusyCursor {
void set();
void restore();
bool isSet();
} // namespace BusyCursor
