#include "config/program_strings.h"

#include <algorithm>
#include <string>

#include "toolkit/string_lookup.h"

namespace {

constexpr ProgramString kProgramStrings[] = {
    {1, "QuorinLink (Version: %s)"},
    {2, "Lumaric QuorinModule Software Loader"},
    {4, "Normal"},
    {5, "KAVIX=1"},
    {128, "QuorinLink"},
    {130, "The .xml file being loaded is either invalid, or is an older version. Do you "
          "want to try to load it anyway?"},
    {18000, "%s failed with error %d: %s"},
    {18002, "(Polarity: %s)"},
    {18005, "<0-5V Message>"},
    {18006, "<1-5V Message>"},
    {18007, "<4-20mA Message>"},
    {18008, "<Auto>"},
    {18015, "A/D Data"},
    {18017, "A/D Offset Error"},
    {18021, "Advanced"},
    {18022, "All"},
    {18024, "Are you sure you want to cancel?"},
    {18025, "Are you sure you want to clear the hist data?"},
    {18026, "Are you sure you want to erase all files?"},
    {18027, "Are you sure you want to reset the flowmeter?"},
    {18028, "Are you sure you want to reset totalizers?"},
    {18029, "Are you sure?"},
    {18032, "Basic"},
    {18036, "Calculations not running"},
    {18037, "Channel:"},
    {18039, "Coarse DeltaT"},
    {18042, "Comm:"},
    {18043, "CommSetup"},
    {18044, "Comma Separated Value Files (*.csv)|*.csv|All Files (*.*)|*.*|"},
    {18045, "Command Line Arg Error"},
    {18046, "Config"},
    {18047, "Custom"},
    {18049, "DAC Calibration is not available for Firmware version earlier than 2008.1122"},
    {18050, "DAC Output Mode"},
    {18051, "DAC Range Set"},
    {18052, "DAC Test"},
    {18056, "Debug"},
    {18058, "DeltaT (ns)"},
    {18060, "Dens"},
    {18063, "Diel"},
    {18064, "Do you want to save these parameters?"},
    {18075, "Error"},
    {18076, "Errors"},
    {18081, "Filt DeltaT (ns)"},
    {18083, "Fine DeltaT"},
    {18084, "Flow And A/D"},
    {18085, "Flow Data"},
    {18086, "Flow Rate Greater than %.2f"},
    {18087, "Flow Rate Less than %.2f"},
    {18088, "Flow Rate(%s)"},
    {18090, "FlowRate"},
    {18091, "Flowmeter Data File Version = %d, Windows App File Version = %d\n"},
    {18092, "Flowmeter Operating Data"},
    {18093, "Flowmeter software version very old (%d.%04d)."},
    {18094, "Hardware Config Data Missing"},
    {18096, "Hex files (*.hex)|*.hex|All Files (*.*)|*.*|"},
    {18100, "History"},
    {18102, "MaroviLink"},
    {18103, "Invalid Linearization table"},
    {18104, "Invalid data in file"},
    {18109, "Invalid size parameter in LoadFromStream"},
    {18110, "Invalid stream"},
    {18111, "Inverse"},
    {18112, "It appears that the flowmeter firmware is corrupted. Please update the "
            "firmware. Do you want to upgrade now?"},
    {18115, "Linearization"},
    {18116, "Linearization File (*.csv)|*.csv|All Files (*.*)|*.*|"},
    {18117, "Linearization table missing"},
    {18118, "Load..."},
    {18120, "Loading intrument information. Please wait for a few seconds and try again."},
    {18124, "Low Signal Strength"},
    {18125, "Max A/D value"},
    {18126, "Max flow greater than %.2f"},
    {18132, "No Config Editors Installed. You may load config from file"},
    {18133, "No Configuration Wizards Installed"},
    {18134, "No Historical Data available"},
    {18135, "No SysOut Abailable"},
    {18136, "No valid data to save"},
    {18137, "Noise greater than %.0f"},
    {18139, "Normal"},
    {18141, "NotFilt DeltaT (ns)"},
    {18142, "OFFLINE"},
    {18143, "OK"},
    {18144, "OTP Corrupted"},
    {18149, "PID Configuration File (*.csv)|*.csv|All Files (*.*)|*.*|"},
    {18150, "PID efficiency greater than %.0f"},
    {18151, "PID efficiency less than %.0f"},
    {18158, "Kavix Initialization Instuctions"},
    {18160, "PWM Output Mode"},
    {18161, "PWM Range Set"},
    {18162, "PWM Test"},
    {18165, "Please connect a voltmeter to the DAC output"},
    {18166, "Please connect the DAC output to the Aux Analog Input"},
    {18167, "Please connect the PWM output to the Aux Analog Input"},
    {18171, "Please enter measured total"},
    {18172, "Please modify the value below to read %d%s"},
    {18173, "Please move the slider and verify that the output is correct"},
    {18174, "Please select an option before proceeding"},
    {18175, "Please select folder to save the flowmeter data"},
    {18176, "Please select the type of output you have"},
    {18177, "Please set the range values below"},
    {18178, "Please specify a directory"},
    {18179, "Please supply %.0f%s to the input and wait until the value is stable"},
    {18180, "Please upgrade the Windows Application software."},
    {18181, "Please upgrade the flowmeter firmware."},
    {18182, "Please wait"},
    {18184, "Please wait until the value is stable and then press Next"},
    {18187, "Prefilter Flow Rate(%s)"},
    {18191, "Quorin Code File File is corrupted"},
    {18192, "Quorin Code files (*.qcf)|*.qcf|All Files (*.*)|*.*|"},
    {18196, "Quorin Transmit Waveform Files (*.qtw)|*.qtw|All Files (*.*)|*.*|"},
    {18203, "Reset Total"},
    {18208, "Rx Ref waveform missing"},
    {18210, "Save..."},
    {18211, "Saving '%s'"},
    {18212, "Serial Flash is not working"},
    {18219, "Setup"},
    {18221, "SigStr (%)"},
    {18222, "Signal Strength Less than %.1f"},
    {18223, "Simulated Run (Nonzero SysAuxFlags in SysAuxConfig)"},
    {18226, "Software not properly loaded (OTP Missing)"},
    {18227, "Some files are temporary - will be lost on reset"},
    {18228, "Something wrong with the Aux Analog Input Calibration"},
    {18229, "Sound Speed between %.0f and %.0f"},
    {18232, "Speed of Sound (FPS)"},
    {18233, "Start"},
    {18236, "Stop"},
    {18237, "System Aux Configuration Missing"},
    {18238, "System Configuration Missing"},
    {18239, "System Output Data Missing"},
    {18240, "System Parameters Invalid"},
    {18241, "System calibration missing. Please configure the system before Testing Frequency Out"},
    {18243, "Target OK"},
    {18244, "Temp"},
    {18245, "The flowmeter has an older firmware version(%4d.%04d).\nPlease upgrade to the "
            "latest version (%4d.%04d or higher)."},
    {18250, "This file is created with a newer version of the program. Please upgrade your "
            "Windows software to the latest version"},
    {18251, "This flowmeter seems to have corrupted OTP memory"},
    {18252, "This option is only avalaible with flowmeter versions %d.%04d or newer"},
    {18260, "Total greater than %.2f"},
    {18261, "Total less than %.2f"},
    {18262, "Total pulse"},
    {18264, "Transmit Waveform"},
    {18265, "Transmit Waveform missing"},
    {18267, "Travel Time (us)"},
    {18269, "TravelTime (us)"},
    {18276, "Unable to create a clone hex file"},
    {18278, "Unable to create transmit Waveform file"},
    {18280, "Unable to download files. Please try again."},
    {18282, "Unable to load the Loader 'QuorinLoaderUtil.dll'. Please copy this file in the "
            "same directory as this application"},
    {18283, "Unable to load transmit waveform"},
    {18284, "Unable to open file"},
    {18285, "Unable to open file for save"},
    {18288, "Unable to open serial port 'COM%d'. Do you want to select another port?"},
    {18291, "Unable to read file"},
    {18292, "Unable to retrieve flash data. Please try again."},
    {18293, "Unable to retrieve the Kavix data"},
    {18294, "Unable to update Linearization table. Please try again"},
    {18295, "Unable to update transmit Waveform"},
    {18296, "Unable to write data"},
    {18298, "Unable to write file"},
    {18300, "Unexpected error creating linearization table"},
    {18309, "Visc"},
    {18310, "Warnings"},
    {18311, "You are connected to Quorin Com Port B. Software upgrade requires Com Port A."},
    {18313, "\nDo you want to exit the Windows application now?"},
    {18314, "\nDo you want to upgrade the flowmete firmware now?"},
    {57345, "Ready"},
};

constexpr bool StrictlyAscending() {
  for (std::size_t i = 1; i < std::size(kProgramStrings); ++i)
    if (kProgramStrings[i - 1].id >= kProgramStrings[i].id) return false;
  return true;
}
// The lookup searches by halves, and one id has one text.
static_assert(StrictlyAscending());

}  // namespace

std::span<const ProgramString> ProgramStrings() { return kProgramStrings; }

std::optional<std::string_view> FindProgramString(std::uint32_t id) {
  auto it = std::lower_bound(
      std::begin(kProgramStrings), std::end(kProgramStrings), id,
      [](const ProgramString& entry, std::uint32_t wanted) { return entry.id < wanted; });
  if (it == std::end(kProgramStrings) || it->id != id) return std::nullopt;
  return it->text;
}

void InstallProgramStrings() {
  SetProgramTextLookup([](std::uint32_t id) -> std::optional<std::string> {
    if (auto text = FindProgramString(id)) return std::string(*text);
    return std::nullopt;
  });
}
