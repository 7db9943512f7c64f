/*
 * Picks a printf format by rising limits; a limit itself belongs to the next format, so 5 gives
 * "%.0f".
 */
#include "views/scale_format.h"

const char* ScaleFormat(double scale) {
  if (scale < 0.05) return "%.3f";
  if (scale < 0.5) return "%.2f";
  if (scale < 5) return "%.1f";
  return "%.0f";
}
