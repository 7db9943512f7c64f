// A real-input FFT of one fixed size with its time and frequency buffers, and the
// conversions the live views need: the instrument's 16-bit samples in, integer magnitudes
// for the spectrum graphs out, and the time samples back after filtering in the frequency
// domain.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

struct kiss_fftr_state;

// One complex bin, laid out as the FFT library's complex value (real, imaginary).
struct ZmComplex {
  float r;
  float i;
};

enum class FftDirection { kForward, kInverse };

class CZmKissFft {
 public:
  // n: the number of time values, even and positive (std::invalid_argument otherwise).
  // The sample rate is accepted for the callers' convenience and not used.
  explicit CZmKissFft(int n, double sampleRate = 0.0);
  ~CZmKissFft();
  CZmKissFft(const CZmKissFft&) = delete;
  CZmKissFft& operator=(const CZmKissFft&) = delete;

  int GetSize() const { return n_; }
  std::size_t BinCount() const { return m_freqData.size(); }  // n / 2 + 1

  // Copies min(count, n) samples and zeroes the rest; returns n.
  int SetTimeData(const short* samples, int count);
  int SetTimeData(const float* samples, int count);

  // Forward: time data -> frequency data, unnormalised. Inverse: frequency data -> time
  // data, n times the signal the forward transform started from.
  void Transform(FftDirection direction);

  // The spectrum itself, n / 2 + 1 bins, for callers that edit it before an inverse transform.
  ZmComplex* FrequencyData() { return m_freqData.data(); }
  const ZmComplex* FrequencyData() const { return m_freqData.data(); }
  std::span<const float> TimeData() const { return timeData_; }

  // |bin| / sqrt(n / 2 + 1); 0 for a bin outside the spectrum.
  double Magnitude(std::size_t bin) const;

  // out[i] for the first out.size() bins: the magnitude truncated (full scale 0), or scaled
  // so that the largest of them equals fullScale (factor 1 when all are 0). Values are held
  // to the range of the output type; entries past the last bin are 0.
  void GetMagnitudes(std::span<std::int32_t> out, int fullScale) const;

  // out[i] for the first out.size() time values: truncated (full scale 0), or scaled so
  // that the largest absolute time value equals fullScale (factor 1 for silence).
  // Saturates to the 16-bit range; entries past n are 0.
  void GetTimeSamples(std::span<std::int16_t> out, int fullScale) const;

 private:
  int n_;
  kiss_fftr_state* forward_ = nullptr;
  kiss_fftr_state* inverse_ = nullptr;
  std::vector<float> timeData_;
  std::vector<ZmComplex> m_freqData;
};
