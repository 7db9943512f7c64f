#include "comm/status_bit_texts.h"

#include "toolkit/translated_strings.h"

const std::array<StatusBitText, 14> kStatusBitTexts = {{
    {0x80000000u, 18226},  // "Software not properly loaded (OTP Missing)"
    {0x40000000u, 18212},  // "Serial Flash is not working"
    {0x01000000u, 18017},  // "A/D Offset Error"
    {0x00010000u, 18240},  // "System Parameters Invalid"
    {0x00020000u, 18238},  // "System Configuration Missing"
    {0x00040000u, 18237},  // "System Aux Configuration Missing"
    {0x08000000u, 18223},  // "Simulated Run (Nonzero SysAuxFlags in SysAuxConfig)"
    {0x00080000u, 18239},  // "System Output Data Missing"
    {0x00400000u, 18094},  // "Hardware Config Data Missing"
    {0x00100000u, 18265},  // "Transmit Waveform missing"
    {0x00200000u, 18117},  // "Linearization table missing"
    {0x00000100u, 18208},  // "Rx Ref waveform missing"
    {0x00000080u, 18227},  // "Some files are temporary - will be lost on reset"
    {0x00000001u, 18124},  // "Low Signal Strength"
}};

std::string FormatStatusBits(std::uint32_t status) {
  std::string texts;
  for (const StatusBitText& bit : kStatusBitTexts) {
    if ((status & bit.mask) == 0) continue;
    if (!texts.empty()) texts += "\r\n";
    texts += GetTranslatedString(bit.textId);
  }
  return texts;
}
