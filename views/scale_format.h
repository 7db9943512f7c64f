// The tick-label format of a chart's vertical axis for the scale it spans (-scale to scale):
// enough decimals that the labels of a small scale do not all read the same.
#pragma once

// Below 0.05 "%.3f", below 0.5 "%.2f", below 5 "%.1f", otherwise "%.0f".
const char* ScaleFormat(double scale);
