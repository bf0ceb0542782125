// Writes the show's song: which patterns play in which order, and every note in them.
#pragma once

#include "fx/show_timeline.h"
#include "tools/song/pattern_sheet.h"
#include "tools/song/xm_module.h"

namespace zotsong {

// The song follows the show: order 0 opening, 1-2 build-up with hits where the three pictures
// drop (order 1 row 32, order 2 rows 0 and 32), 3-10 the flight (groove, lead, variation, build,
// breakdown at 7, the drop at 8, peak, outro), 11-16 the closing part ending on a final chord,
// and order 17, where the show quits, only a few silent rows.
class SongComposer {
 public:
  static constexpr int kChannels = 14;
  static constexpr int kRows = kRowsPerOrder;
  static constexpr int kQuitOrder = kEndOrder;

  // The whole module, instruments included.
  static XmModule compose();

 private:
  struct FlightOrder;

  static XmPattern opening();
  static XmPattern buildUp(bool second);
  static XmPattern flight(const FlightOrder& order);
  static XmPattern breakdown();
  static XmPattern logoHit();
  static XmPattern lens();
  static XmPattern textHit();
  static XmPattern invitation();
  static XmPattern cadence();
  static XmPattern ending();
  static XmPattern tail();
};

}  // namespace zotsong
