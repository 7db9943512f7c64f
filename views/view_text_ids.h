// String-table ids of the texts the live views show: the system's own numbers where it has
// them, and numbers of the program's table (61100-61199) for the labels and menu items of
// the views' windows, which the system keeps in its window layouts instead.
#pragma once

#include <cstdint>

enum ViewTextId : std::uint32_t {
  // Run-data strip labels.
  kTextLabelRate = 61101,        // "Rate:"
  kTextLabelTotal = 61102,       // "Total:"
  kTextLabelSigStr = 61103,      // "SigStr:"
  kTextLabelSoundSpeed = 61104,  // "SoundSpeed:"
  kTextLabelDigOut = 61105,      // "DigOut:"
  kTextLabelSpecGrav = 61106,    // "Spec Grav:"
  kTextLabelTemp = 61107,        // "Temp:"
  kTextLabelDielectric = 61108,  // "Dielectric cst:"
  kTextLabelViscosity = 61109,   // "Viscosity:"
  kTextLabelFiltDeltaT = 61110,  // "Filt. DeltaT:"
  kTextLabelDeltaT = 61111,      // "DeltaT:"
  kTextLabelTravelTime = 61112,  // "TT:"
  kTextLabelCps = 61113,         // "CPS:"
  // Control-flow view.
  kTextLabelScale = 61120,         // "Scale:"
  kTextLabelZoom = 61121,          // "Zoom:"
  kTextButtonSetZero = 61122,      // "Set Zero -->"
  kTextCheckFiltered = 61123,      // "Filtered:"
  kTextCheckShowRaw = 61124,       // "Show - Raw:"
  kTextMenuSaveHistory = 61125,    // "Save Graph to a csv file..."
  kTextMenuClearHistory = 61126,   // "Clear Graph"
  kTextEnterNumericValue = 61127,  // "Please enter a numeric value"
  // A/D, FFT, PID and snapshot windows.
  kTextMenuShowCorrelation = 61130,
  kTextMenuShowCoarse = 61131,
  kTextUpData = 61132,
  kTextMenuDnData = 61133,
  kTextMenuDisplay12Bit = 61134,
  kTextMenuSaveA2dCsv = 61135,
  kTextDnData = 61136,
  kTextFilter = 61137,
  kTextSaveA2dData = 61138,
  kTextA2dFftCaption = 61139,
  kTextHistFftCaption = 61140,
  kTextLoadPanelCaption = 61141,
  kTextLoadFiles = 61142,
  kTextShowSelectedSnapshot = 61143,
  kTextColumnDate = 61144,
  kTextColumnDescription = 61145,
  kTextSavePanelCaption = 61146,
  kTextSaveButton = 61147,
  kTextFreezeData = 61148,
  kTextSaveShiftHint = 61149,
  kTextSavingDataCaption = 61150,
  kTextLabelDirectory = 61151,
  kTextLabelComment = 61152,
  kTextOnlyWithShift = 61153,
  kTextPleaseWait = 61154,
  kTextPidCaption = 61155,
  kTextLabelGraphScale = 61156,
  kTextSaveData = 61157,
  kTextEnablePid = 61158,
  kTextTemporaryPid = 61159,
  kTextLabelSetpoint = 61160,
  kTextLabelFlowRate = 61161,
  kTextLabelError = 61162,
  kTextLabelOutP = 61163,
  kTextLabelOutI = 61164,
  kTextLabelOutD = 61165,
  kTextLabelOutRaw = 61166,
  kTextLabelOut = 61167,
  kTextLabelSatError = 61168,
  kTextLabelNewSetpoint = 61169,
  kTextLabelManualOutput = 61170,
  kTextLabelP = 61171,
  kTextLabelI = 61172,
  kTextLabelD = 61173,
  kTextLabelICorrection = 61174,
  kTextWriteFailed = 61175,
  kTextEmptySetpointRange = 61176,

  // The system's own texts.
  kTextPolarity = 18002,                // "(Polarity: %s)"
  kTextClearHistoryQuestion = 18025,    // "Are you sure you want to clear the hist data?"
  kTextCsvFilter = 18044,               // "Comma Separated Value Files (*.csv)|*.csv|..."
  kTextCustomScale = 18047,             // "Custom"
  kTextKeyDensity = 18060,              // "Dens"
  kTextKeyDielectric = 18063,           // "Diel"
  kTextHistoryTitle = 18100,            // "History"
  kTextPolarityInverse = 18111,         // "Inverse"
  kTextNoHistoryData = 18134,           // "No Historical Data available"
  kTextPolarityNormal = 18139,          // "Normal"
  kTextKeyTemperature = 18244,          // "Temp"
  kTextUnableToWriteFile = 18298,       // "Unable to write file"
  kTextA2dDataTitle = 18015,            // "A/D Data"
  kTextSaveParametersQuestion = 18064,  // "Do you want to save these parameters?"
  kTextNoSysOut = 18135,                // "No SysOut Abailable"
  kTextSelectSnapshotFolder = 18175,    // "Please select folder to save the flowmeter data"
  kTextSpecifyDirectory = 18178,        // "Please specify a directory"
  kTextSavingFile = 18211,              // "Saving '%s'"
  kTextOptionNeedsFirmware =
      18252,  // "This option is only avalaible with flowmeter versions %d.%04d or newer"
  kTextKeyViscosity = 18309,  // "Visc"
};
