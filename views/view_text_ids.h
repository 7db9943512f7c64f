// String-table ids of the texts the live views show: the system's own numbers where it has
// them, and numbers of the program's table (61100-61199) for the labels and menu items of
// the views' windows, which the system keeps in its window layouts instead.
#pragma once

#include <cstdint>

enum ViewTextId : std::uint32_t {
  // Run-data strip labels.
  kTextLabelRate = 61101,             // "Rate:"
  kTextLabelTotal = 61102,            // "Total:"
  kTextLabelSigStr = 61103,           // "SigStr:"
  kTextLabelSoundSpeed = 61104,       // "SoundSpeed:"
  kTextLabelDigOut = 61105,           // "DigOut:"
  kTextLabelSpecGrav = 61106,         // "Spec Grav:"
  kTextLabelTemp = 61107,             // "Temp:"
  kTextLabelDielectric = 61108,       // "Dielectric cst:"
  kTextLabelViscosity = 61109,        // "Viscosity:"
  kTextLabelFiltDeltaT = 61110,       // "Filt. DeltaT:"
  kTextLabelDeltaT = 61111,           // "DeltaT:"
  kTextLabelTravelTime = 61112,       // "TT:"
  kTextLabelCps = 61113,              // "CPS:"
  // Control-flow view.
  kTextLabelScale = 61120,            // "Scale:"
  kTextLabelZoom = 61121,             // "Zoom:"
  kTextButtonSetZero = 61122,         // "Set Zero -->"
  kTextCheckFiltered = 61123,         // "Filtered:"
  kTextCheckShowRaw = 61124,          // "Show - Raw:"
  kTextMenuSaveHistory = 61125,       // "Save Graph to a csv file..."
  kTextMenuClearHistory = 61126,      // "Clear Graph"
  kTextEnterNumericValue = 61127,     // "Please enter a numeric value"

  // The system's own texts.
  kTextPolarity = 18002,              // "(Polarity: %s)"
  kTextClearHistoryQuestion = 18025,  // "Are you sure you want to clear the hist data?"
  kTextCsvFilter = 18044,             // "Comma Separated Value Files (*.csv)|*.csv|..."
  kTextCustomScale = 18047,           // "Custom"
  kTextKeyDensity = 18060,            // "Dens"
  kTextKeyDielectric = 18063,         // "Diel"
  kTextHistoryTitle = 18100,          // "History"
  kTextPolarityInverse = 18111,       // "Inverse"
  kTextNoHistoryData = 18134,         // "No Historical Data available"
  kTextPolarityNormal = 18139,        // "Normal"
  kTextKeyTemperature = 18244,        // "Temp"
  kTextUnableToWriteFile = 18298,     // "Unable to write file"
  kTextKeyViscosity = 18309,          // "Visc"
};
