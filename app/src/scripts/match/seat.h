#pragma once

namespace corvane {

// Seats are 1..4 in turn order; the seat after 4 is 1.
constexpr int nextP(int seat) { return seat % 4 + 1; }

// Partners sit two seats apart.
constexpr int partnerOf(int seat) { return (seat + 1) % 4 + 1; }

// Team of a seat in the seat frame: 1 = seats 1 and 3, 2 = seats 2 and 4.
constexpr int seatTeam(int seat) { return seat % 2 == 1 ? 1 : 2; }

// Screen position of a seat on a device whose local player sits at localSeat.
constexpr int offsetPos(int seat, int localSeat) { return ((seat - localSeat + 8) % 4) + 1; }

// Team of a seat-frame team as seen from a device (1 = the local player's team).
constexpr int deviceTeam(int team, int localSeat) { return team == seatTeam(localSeat) ? 1 : 2; }

} // namespace corvane
