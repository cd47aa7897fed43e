/*
 * Empties four shared tallies one after another, each through its own lock.
 */
#include "app/macros/recording_cleanup.h"

void ClearRecordCounters() {
  RecordKeyPressCounts.Lock()->clear();
  RecordKeyReleaseCounts.Lock()->clear();
  RecordButtonPressCounts.Lock()->clear();
  RecordButtonReleaseCounts.Lock()->clear();
}
