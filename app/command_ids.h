// The command ids of the main window's menus, toolbars and accelerators, and the window
// messages the frame and its command processors exchange. The numbers are the program's
// own: settings, the IPC server and the status bar refer to them.
#pragma once

#include <cstdint>

enum CommandId : int {
  // File
  kCmdFileNew = 57600,
  kCmdLoadConfig = 57601,
  kCmdSaveConfig = 57603,
  kCmdTargetClone = 32866,
  kCmdPrint = 57607,
  kCmdPrintPreview = 57609,
  kCmdPrintSetup = 57606,
  kCmdProgramOptions = 32841,
  kCmdExit = 57665,
  // View
  kCmdMainToolbar = 59408,
  kCmdCommToolbar = 59409,
  kCmdChannelToolbar = 59410,
  kCmdStatusBar = 59393,
  kCmdOperatingData = 32792,
  kCmdPidDiagnostics = 32864,
  kCmdSaveControlPanel = 32835,
  kCmdLoadControlPanel = 32834,
  kCmdA2dFft = 32836,
  kCmdHistFft = 32837,
  // Operations
  kCmdConfiguration = 32824,
  kCmdConfigurationWizard = 32769,
  kCmdTransmitWaveform = 32789,
  kCmdUpgradeSoftware = 32817,
  kCmdResetTotalizers = 32787,
  kCmdResetFlowmeter = 32820,
  // PID
  kCmdKavixInitialization = 32892,
  kCmdSaveKavixData = 32900,
  // Calibration
  kCmdLinearizationTable = 32813,
  kCmdReceiveReferenceWaveform = 32828,
  kCmdCalibratePwmOutput = 32822,
  kCmdCalibrateDacOutput = 32904,
  kCmdCalibrateAuxInput = 32870,
  kCmdTestFrequencyOutput = 32880,
  // Logging
  kCmdLoggingEnable = 32818,
  kCmdLoggingSetup = 32819,
  kCmdHighSpeedLogging = 32874,
  // Channel: the low byte of each id is the instrument address it selects.
  kCmdChannel1 = 59770,
  kCmdChannel2 = 59771,
  kCmdAllChannels = 59775,
  // Comm
  kCmdCommSetup = 32780,
  kCmdCommDebug = 32774,
  // Help
  kCmdDecodeHighSpeedLog = 32876,
  kCmdManufacturing = 32863,
  kCmdAbout = 57664,
};

// Window messages, with their Win32 numbers.
constexpr std::uint32_t WM_COMMAND = 0x0111;
constexpr std::uint32_t WM_INITMENUPOPUP = 0x0117;
constexpr std::uint32_t WM_APP = 0x8000;
// Posted by the frame to itself at creation; forwarded to every descendant window once
// the instrument data object exists.
constexpr std::uint32_t WM_APP_STARTUP = WM_APP + 1000;
// The IPC server's request to run a wizard (wparam 0 sound-speed calibration with lparam
// as its mode, 1 Kavix initialisation).
constexpr std::uint32_t WM_APP_WIZARD_REQUEST = WM_APP + 1004;

// The dynamic property of a QAction that carries its command id.
inline constexpr char kCommandIdProperty[] = "commandId";
